#pragma once

#include <cstdint>
#include <string_view>

namespace support {

/// The two 64-bit halves of a 128-bit SipHash output, each read little-endian.
struct Hash128 {
    std::uint64_t h1;
    std::uint64_t h2;
};

/// SipHash-1-3 with 128-bit output over exactly the bytes of `data`.
Hash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view data) noexcept;

} // namespace support
