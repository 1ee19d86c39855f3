/*
 * Tests tools::read_rgba_png on PNG files that the fixture writes with libpng into a folder of its
 * own. PngShape picks size, colour type, bit depth and interlacing. write fills every row from the
 * sample pattern, so decoded bytes can be compared index by index. Only an 8-bit, non-interlaced
 * 32x32 RGBA image must come back, as 4096 bytes in top-row-first order. Every other shape, a
 * missing file, a file that is not a PNG and a file cut short must instead give an error naming
 * the path.
 */
#include "tools/png_rgba.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct PngShape {
    // The defaults describe the one shape the reader accepts.
    std::uint32_t width = 32;
    std::uint32_t height = 32;
    int colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
    int bit_depth = 8;
    int interlace = PNG_INTERLACE_NONE;
};

int channels(int colour_type) {
    switch (colour_type) {
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    default:
        // Grey and palette types carry one sample per pixel.
        return 1;
    }
}

// Pixel bytes that differ at every position, so a swapped row or channel shows.
std::uint8_t sample(std::size_t index) {
    // The index / 128 term keeps bytes 256 apart distinct: index 0 gives 0 and index 256 gives 2,
    // since 7 * 256 wraps to 0.
    return static_cast<std::uint8_t>(index * 7 + index / 128);
}

class PngFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of this run's own: runs from several build trees may overlap.
        std::string pattern = (fs::temp_directory_path() / "tolvane-png-XXXXXX").string();
        // mkdtemp creates the folder and rewrites the XXXXXX in place, hence the writable buffer.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path write(char const* name, PngShape const& shape) {
        auto const path = m_dir / name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_set_IHDR(png, info, shape.width, shape.height, shape.bit_depth, shape.colour_type,
                     shape.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::size_t const row_bytes = std::size_t{shape.width} *
                                      static_cast<std::size_t>(channels(shape.colour_type)) *
                                      static_cast<std::size_t>(shape.bit_depth / 8);
        std::vector<std::uint8_t> pixels(row_bytes * shape.height);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = sample(i);
        std::vector<png_bytep> rows(shape.height);
        for (std::uint32_t y = 0; y < shape.height; ++y)
            rows[y] = pixels.data() + y * row_bytes;
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return path;
    }

    fs::path m_dir;
};

TEST_F(PngFiles, reads_32_pixel_rgba_top_row_first) {
    auto const pixels = tools::read_rgba_png(write("ok.png", {}), 32);
    ASSERT_TRUE(pixels.has_value()) << describe(pixels.error());
    // 32 * 32 pixels * 4 bytes = 4096.
    ASSERT_EQ(pixels->size(), 4096u);
    for (std::size_t i = 0; i < pixels->size(); ++i)
        ASSERT_EQ((*pixels)[i], sample(i)) << "byte " << i;
}

TEST_F(PngFiles, rejects_every_other_kind_of_image) {
    struct Row {
        char const* name;
        PngShape shape;
        std::string problem;
    };
    // Each PngShape sets only its leading members; the rest keep the defaults.
    Row const rows[] = {
        {"small.png", PngShape{16, 16}, "is 16x16, expected 32x32"},
        {"wide.png", PngShape{33, 32}, "is 33x32, expected 32x32"},
        {"rgb.png", PngShape{32, 32, PNG_COLOR_TYPE_RGB}, "is not 8-bit RGBA"},
        {"grey.png", PngShape{32, 32, PNG_COLOR_TYPE_GRAY_ALPHA}, "is not 8-bit RGBA"},
        {"deep.png", PngShape{32, 32, PNG_COLOR_TYPE_RGB_ALPHA, 16}, "is not 8-bit RGBA"},
        {"interlaced.png", PngShape{32, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_ADAM7},
         "is interlaced"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const path = write(row.name, row.shape);
        auto const pixels = tools::read_rgba_png(path, 32);
        ASSERT_FALSE(pixels.has_value());
        // The message is the quoted path, a space, then the problem.
        EXPECT_EQ(describe(pixels.error()), "\"" + path.string() + "\" " + row.problem);
    }
}

TEST_F(PngFiles, reports_missing_and_broken_files) {
    auto const missing = m_dir / "missing.png";
    auto const result = tools::read_rgba_png(missing, 32);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(describe(result.error()), "cannot open \"" + missing.string() + "\"");

    auto const broken = m_dir / "broken.png";
    std::ofstream(broken) << "not a png";
    auto const read = tools::read_rgba_png(broken, 32);
    ASSERT_FALSE(read.has_value());
    // The decoder's reason after ": " varies, so only the prefix is checked.
    EXPECT_TRUE(describe(read.error()).starts_with("cannot read \"" + broken.string() + "\": "))
        << describe(read.error());

    // A file cut inside its image data fails in the middle of decoding.
    auto const whole = write("whole.png", {});
    auto const cut = m_dir / "cut.png";
    fs::copy_file(whole, cut);
    // Half the length leaves the header whole and cuts into the image data.
    fs::resize_file(cut, fs::file_size(whole) / 2);
    auto const truncated = tools::read_rgba_png(cut, 32);
    ASSERT_FALSE(truncated.has_value());
    EXPECT_TRUE(describe(truncated.error()).starts_with("cannot read"))
        << describe(truncated.error());
}

} // namespace
