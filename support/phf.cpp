/*
 * Splits a keyed 128-bit SipHash-1-3 of the path into the selector and two factors, then places
 * the path with the displacement pair that the selector picks.
 */
#include "support/phf.hpp"

#include "support/siphash.hpp"

namespace support {

PhfHash phf_hash(std::uint64_t key, std::string_view path) noexcept {
    auto const hash = siphash13_128(0, key, path);
    return {static_cast<std::uint32_t>(hash.h1 >> 32), static_cast<std::uint32_t>(hash.h1),
            static_cast<std::uint32_t>(hash.h2)};
}

std::size_t phf_position(std::uint64_t key, std::span<Displacement const> displacements,
                         std::size_t entry_count, std::string_view path) noexcept {
    auto const hash = phf_hash(key, path);
    // Needs at least one displacement and a non-zero entry count, which PhfMap::find checks first.
    return phf_displace(hash, displacements[hash.g % displacements.size()],
                        static_cast<std::uint32_t>(entry_count));
}

} // namespace support
