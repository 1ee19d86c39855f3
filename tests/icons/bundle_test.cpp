// The icon files of the bundle list, as committed in icons/.
#include "formats.hpp"
#include "icon_checks.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace tolvane::test {
namespace {

TEST(BundleIcons, png_files_are_complete_rgba_images_of_their_size) {
    struct Row {
        char const* file;
        std::uint32_t size;
    };
    static constexpr Row rows[] = {
        {"32x32.png", 32},
        {"128x128.png", 128},
        {"128x128@2x.png", 256},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.file);
        expect_icon_png(icon_file(row.file), row.size);
    }
}

TEST(BundleIcons, ico_holds_the_six_png_images_in_order) {
    auto const file = icon_file("icon.ico");
    auto entries = parse_ico(file);
    ASSERT_TRUE(entries) << entries.error();
    ASSERT_EQ(entries->size(), group_images.size());
    // The images follow the directory back to back and fill the rest of the file.
    std::size_t next_offset = 6 + 16 * entries->size();
    for (std::size_t i = 0; i < entries->size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        IconEntry const& entry = (*entries)[i];
        expect_directory_entry(entry, group_images[i]);
        EXPECT_EQ(entry.offset_or_id, next_offset);
        next_offset = entry.offset_or_id + entry.byte_size;
        expect_icon_png(entry.image, group_images[i].pixels);
    }
    EXPECT_EQ(next_offset, file.size());
}

TEST(BundleIcons, ico_32_pixel_image_has_the_pixels_of_32x32_png) {
    auto const file = icon_file("icon.ico"); // the entries' images point into it
    auto entries = parse_ico(file);
    ASSERT_TRUE(entries) << entries.error();
    ASSERT_FALSE(entries->empty());
    ASSERT_EQ(entries->front().width, 32);
    auto ico_pixels = decode_rgba(entries->front().image);
    ASSERT_TRUE(ico_pixels) << ico_pixels.error();
    auto png_pixels = decode_rgba(icon_file("32x32.png"));
    ASSERT_TRUE(png_pixels) << png_pixels.error();
    EXPECT_TRUE(*ico_pixels == *png_pixels);
}

// The window icon shows the built-in page: an orange dot on a near-black rounded square.
TEST(BundleIcons, window_icon_is_an_orange_dot_on_a_near_black_rounded_square) {
    auto pixels = decode_rgba(icon_file("32x32.png"));
    ASSERT_TRUE(pixels) << pixels.error();
    ASSERT_EQ(pixels->size(), 4096u);
    auto rgba = [&](int x, int y) {
        auto const* p = pixels->data() + (y * 32 + x) * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(rgba(16, 16), (std::array<int, 4>{0xFF, 0x48, 0x00, 0xFF}));
    EXPECT_EQ(rgba(16, 3), (std::array<int, 4>{0x07, 0x07, 0x08, 0xFF}));
    EXPECT_EQ(rgba(3, 16), (std::array<int, 4>{0x07, 0x07, 0x08, 0xFF}));
    EXPECT_EQ(rgba(0, 0)[3], 0); // the rounded corner is transparent
    EXPECT_EQ(rgba(31, 31)[3], 0);
}

TEST(BundleIcons, icns_is_a_complete_icon_family) {
    auto types = parse_icns(icon_file("icon.icns"));
    ASSERT_TRUE(types) << types.error();
    // Images of 16, 32, 48 and 128 pixels with their masks, and the 256-pixel image.
    EXPECT_EQ(*types, (std::vector<std::string>{"is32", "s8mk", "il32", "l8mk", "ih32", "h8mk",
                                                "it32", "t8mk", "ic08"}));
}

} // namespace
} // namespace tolvane::test
