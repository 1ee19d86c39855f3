#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace support {

struct Displacement {
    std::uint32_t d1;
    std::uint32_t d2;
};

template <typename V>
struct PhfEntry {
    std::string_view key;
    V value;
};

/// A perfect-hash table over constant data, read in place.
template <typename V>
struct PhfMap {
    std::uint64_t key;
    std::span<Displacement const> displacements;
    std::span<PhfEntry<V> const> entries;

    /// The entry stored under exactly `path`, or null.
    PhfEntry<V> const* find(std::string_view path) const noexcept;
};

/// Position that the lookup gives `path` in a table of `entry_count` entries.
std::size_t phf_position(std::uint64_t key, std::span<Displacement const> displacements,
                         std::size_t entry_count, std::string_view path) noexcept;

template <typename V>
PhfEntry<V> const* PhfMap<V>::find(std::string_view path) const noexcept {
    if (displacements.empty() || entries.empty())
        return nullptr;
    auto const& entry = entries[phf_position(key, displacements, entries.size(), path)];
    return entry.key == path ? &entry : nullptr;
}

} // namespace support
