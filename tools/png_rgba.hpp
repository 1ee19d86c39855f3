#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

/// Why a PNG file is not a usable window icon.
struct PngError {
    std::string message;
};
inline std::string describe(PngError const& error) { return error.message; }

/// The straight-alpha RGBA pixels, rows top to bottom, of a `size`×`size` 8-bit RGBA,
/// non-interlaced PNG file; any other kind of image is an error.
std::expected<std::vector<std::uint8_t>, PngError> read_rgba_png(std::filesystem::path const& path,
                                                                 std::uint32_t size);

} // namespace tools
