// The keys of an ordered map, which several tests compare with expected lists.
#pragma once

#include "shell/acl/ordered_map.hpp"

#include <string>
#include <vector>

namespace tolvane::test {

/// The map's keys in the order it walks them.
template <typename V>
std::vector<std::string> keys_of(shell::acl::OrderedMap<V> const& map) {
    std::vector<std::string> keys;
    keys.reserve(map.size());
    for (auto const& [key, value] : map)
        keys.push_back(key);
    return keys;
}

} // namespace tolvane::test
