#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace shell::acl {

/// A map keyed by text in byte-wise unsigned order, a prefix before the longer key.
template <typename T>
using OrderedMap = std::map<std::string, T, std::less<>>;

/// Files `value` under `key` and hands back the value the key had before, if any.
template <typename T>
std::optional<T> insert(OrderedMap<T>& map, std::string key, T value) {
    auto [it, inserted] = map.try_emplace(std::move(key), std::move(value));
    if (inserted)
        return std::nullopt;
    std::optional<T> previous(std::move(it->second));
    it->second = std::move(value);
    return previous;
}

} // namespace shell::acl
