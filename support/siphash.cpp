#include "support/siphash.hpp"

#include <bit>
#include <cstddef>

namespace support {
namespace {

struct State {
    std::uint64_t v0, v1, v2, v3;

    void round() noexcept {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    // One compression round per message word: the "1" of SipHash-1-3.
    void absorb(std::uint64_t word) noexcept {
        v3 ^= word;
        round();
        v0 ^= word;
    }

    // Three finalisation rounds: the "3" of SipHash-1-3.
    std::uint64_t finish_half() noexcept {
        round();
        round();
        round();
        return v0 ^ v1 ^ v2 ^ v3;
    }
};

std::uint64_t load_le(unsigned char const* bytes, std::size_t count) noexcept {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i)
        word |= std::uint64_t{bytes[i]} << (8 * i);
    return word;
}

} // namespace

Hash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view data) noexcept {
    State s{
        k0 ^ 0x736f6d6570736575,
        k1 ^ 0x646f72616e646f6d,
        k0 ^ 0x6c7967656e657261,
        k1 ^ 0x7465646279746573,
    };
    // The 128-bit variant marks v1 at initialisation and v2, then v1, at finalisation.
    s.v1 ^= 0xee;

    auto const* bytes = reinterpret_cast<unsigned char const*>(data.data());
    std::size_t const full = data.size() / 8 * 8;
    for (std::size_t i = 0; i < full; i += 8)
        s.absorb(load_le(bytes + i, 8));
    // The last word carries the remaining bytes and the length's low byte on top.
    s.absorb(load_le(bytes + full, data.size() - full) | (std::uint64_t{data.size()} << 56));

    s.v2 ^= 0xee;
    std::uint64_t const h1 = s.finish_half();
    s.v1 ^= 0xdd;
    std::uint64_t const h2 = s.finish_half();
    return {h1, h2};
}

} // namespace support
