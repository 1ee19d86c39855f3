// Readers for the files the tests compare the program's data with.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tolvane::test {

/// The whole file, or why it could not be read.
std::expected<std::vector<std::uint8_t>, std::string> read_file(std::filesystem::path const& path);

/// Decodes a PNG with libpng into straight-alpha RGBA rows, top to bottom.
std::expected<std::vector<std::uint8_t>, std::string>
decode_rgba(std::span<std::uint8_t const> file);

/// Writes `rgb` (three bytes a pixel, rows top to bottom) as a PNG of `width`×`height`.
std::expected<void, std::string> write_png(std::filesystem::path const& path,
                                           std::span<std::uint8_t const> rgb, int width,
                                           int height);

} // namespace tolvane::test
