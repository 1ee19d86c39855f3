#include "support/phf.hpp"

#include "support/siphash.hpp"

namespace support {

std::size_t phf_position(std::uint64_t key, std::span<Displacement const> displacements,
                         std::size_t entry_count, std::string_view path) noexcept {
    auto const hash = siphash13_128(0, key, path);
    auto const g = static_cast<std::uint32_t>(hash.h1 >> 32);
    auto const f1 = static_cast<std::uint32_t>(hash.h1);
    auto const f2 = static_cast<std::uint32_t>(hash.h2);
    auto const& pair = displacements[g % displacements.size()];
    // Wrapping 32-bit arithmetic, as the table's builder computed it.
    std::uint32_t const position = pair.d2 + f1 * pair.d1 + f2;
    return position % static_cast<std::uint32_t>(entry_count);
}

} // namespace support
