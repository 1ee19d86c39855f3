#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace support {

/// Lower-case hexadecimal digits by value.
inline constexpr char hex_digits[] = "0123456789abcdef";

/// `bytes` as lower-case hexadecimal text, two digits per byte.
inline std::string to_hex(std::span<std::uint8_t const> bytes) {
    std::string text;
    text.reserve(2 * bytes.size());
    for (auto b : bytes) {
        text += hex_digits[b >> 4];
        text += hex_digits[b & 0xf];
    }
    return text;
}

} // namespace support
