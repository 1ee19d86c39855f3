#include "tools/png_rgba.hpp"

#include <cstdio>
#include <memory>

#include <png.h>

namespace tools {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

// libpng reports errors by longjmp; the message is kept for the caller.
void on_png_error(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}
void on_png_warning(png_structp, png_const_charp) {}

} // namespace

std::expected<std::vector<std::uint8_t>, PngError> read_rgba_png(std::filesystem::path const& path,
                                                                 std::uint32_t size) {
    std::string const name = "\"" + path.string() + "\"";
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return std::unexpected(PngError{"cannot open " + name});

    std::string png_message;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &png_message, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::unexpected(PngError{"cannot allocate a PNG reader for " + name});
    }

    // A longjmp back to the setjmp below must skip no destructor, so every object with one
    // exists before it.
    std::vector<std::uint8_t> pixels(std::size_t{size} * size * 4);
    std::vector<png_bytep> rows(size);
    for (std::uint32_t y = 0; y < size; ++y)
        rows[y] = pixels.data() + std::size_t{y} * size * 4;
    std::string problem;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::unexpected(PngError{"cannot read " + name + ": " + png_message});
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, colour_type = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bit_depth, &colour_type, &interlace, nullptr,
                 nullptr);
    if (width != size || height != size)
        problem = "is " + std::to_string(width) + "x" + std::to_string(height) + ", expected " +
                  std::to_string(size) + "x" + std::to_string(size);
    else if (colour_type != PNG_COLOR_TYPE_RGB_ALPHA || bit_depth != 8)
        problem = "is not 8-bit RGBA";
    else if (interlace != PNG_INTERLACE_NONE)
        problem = "is interlaced";
    if (problem.empty()) {
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!problem.empty())
        return std::unexpected(PngError{name + " " + problem});
    return pixels;
}

} // namespace tools
