// What every icon of the product must be, shared by the resource and bundle-file tests.
#pragma once

#include "formats.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tolvane::test {

inline std::filesystem::path const icons_dir{TOLVANE_ICONS_DIR};

/// One image of the icon directory: the size the directory states (0 for 256), the pixels.
struct GroupImage {
    std::uint8_t stated = 0;
    std::uint32_t pixels = 0;
};

/// The icon directory's images in order; their icon identifiers are 1 to 6.
inline constexpr std::array<GroupImage, 6> group_images{{
    {32, 32},
    {16, 16},
    {24, 24},
    {48, 48},
    {64, 64},
    {0, 256},
}};

/// An entry of the icon directory for `image`: colour count 0, reserved 0, 1 plane, 32 bits.
inline void expect_directory_entry(IconEntry const& entry, GroupImage const& image) {
    EXPECT_EQ(entry.width, image.stated);
    EXPECT_EQ(entry.height, image.stated);
    EXPECT_EQ(entry.colour_count, 0);
    EXPECT_EQ(entry.reserved, 0);
    EXPECT_EQ(entry.planes, 1);
    EXPECT_EQ(entry.bit_count, 32);
}

/// A complete PNG of `size` x `size`, 8-bit RGBA, not interlaced, only IHDR, IDAT... and IEND,
/// that libpng decodes.
inline void expect_icon_png(Bytes png, std::uint32_t size) {
    auto info = inspect_png(png);
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->width, size);
    EXPECT_EQ(info->height, size);
    EXPECT_EQ(info->bit_depth, 8);
    EXPECT_EQ(info->colour_type, 6);
    EXPECT_EQ(info->interlace, 0);
    ASSERT_GE(info->chunks.size(), 3u);
    EXPECT_EQ(info->chunks.front(), "IHDR");
    EXPECT_EQ(info->chunks.back(), "IEND");
    for (std::size_t i = 1; i + 1 < info->chunks.size(); ++i)
        EXPECT_EQ(info->chunks[i], "IDAT") << "chunk " << i;
    auto pixels = decode_rgba(png);
    ASSERT_TRUE(pixels) << pixels.error();
    EXPECT_EQ(pixels->size(), std::size_t{size} * size * 4);
}

/// The bytes of a file in the icons folder; fails the test when it cannot be read.
inline std::vector<std::uint8_t> icon_file(std::string const& name) {
    auto bytes = read_file(icons_dir / name);
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

} // namespace tolvane::test
