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

/// The three parts the lookup takes from a path's keyed hash: the displacement selector and
/// the two factors.
struct PhfHash {
    std::uint32_t g;
    std::uint32_t f1;
    std::uint32_t f2;
};

/// SipHash-1-3 of exactly the path's bytes, keyed with 0 and the table's hash key, split.
PhfHash phf_hash(std::uint64_t key, std::string_view path) noexcept;

/// The position of a hashed path under the displacement pair `d`, in wrapping 32-bit arithmetic.
constexpr std::uint32_t phf_displace(PhfHash const& hash, Displacement d,
                                     std::uint32_t entry_count) noexcept {
    return (d.d2 + hash.f1 * d.d1 + hash.f2) % entry_count;
}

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
