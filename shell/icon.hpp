#pragma once

#include <cstdint>
#include <span>

namespace shell {

/// An RGBA image with straight alpha, rows top to bottom; the pixels are borrowed.
struct Icon {
    std::span<std::uint8_t const> rgba;
    std::uint32_t width;
    std::uint32_t height;
};

} // namespace shell
