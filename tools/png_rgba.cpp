/*
 * Reads a PNG file into one packed RGBA byte buffer of a fixed square size and rejects any other
 * shape or format. read_rgba_png opens the file and sets up a libpng reader whose error callback
 * stores the message and longjmps. It points a row table into the output buffer and hands
 * everything to read_rows, which holds the only setjmp. The outcome returned there becomes a
 * PngError only after the reader is destroyed.
 */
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
// Warnings are ignored, so only errors stop a read.
void on_png_warning(png_structp, png_const_charp) {}

enum class ReadOutcome { Ok, Failed, WrongSize, NotRgba8, Interlaced };

// Everything between setjmp and a possible longjmp lives here, with no C++ object that has a
// destructor or changes after setjmp, so the jump skips nothing and clobbers nothing.
ReadOutcome read_rows(png_structp png, png_infop info, std::FILE* file, png_bytep* rows,
                      std::uint32_t size) {
    // A nonzero return means on_png_error jumped back here; its message is already stored in the
    // caller's string.
    if (setjmp(png_jmpbuf(png)))
        return ReadOutcome::Failed;
    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, colour_type = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bit_depth, &colour_type, &interlace, nullptr,
                 nullptr);
    // Checked before any pixel data is read, so the rows sized from `size` match the image width
    // and height.
    if (width != size || height != size)
        return ReadOutcome::WrongSize;
    if (colour_type != PNG_COLOR_TYPE_RGB_ALPHA || bit_depth != 8)
        return ReadOutcome::NotRgba8;
    if (interlace != PNG_INTERLACE_NONE)
        return ReadOutcome::Interlaced;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return ReadOutcome::Ok;
}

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
    // An info struct is created only when the read struct exists, so either allocation failing
    // takes the same error path.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::unexpected(PngError{"cannot allocate a PNG reader for " + name});
    }

    // For example, size 32 gives 32*32*4 = 4096 bytes, and row 1 starts at byte 128; widening to
    // size_t first keeps the product from wrapping in 32 bits.
    std::vector<std::uint8_t> pixels(std::size_t{size} * size * 4);
    std::vector<png_bytep> rows(size);
    for (std::uint32_t y = 0; y < size; ++y)
        rows[y] = pixels.data() + std::size_t{y} * size * 4;
    auto outcome = read_rows(png, info, file.get(), rows.data(), size);
    // The dimensions are taken before the next line frees `info`, for use in the WrongSize
    // message.
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    switch (outcome) {
    case ReadOutcome::Ok:
        break;
    case ReadOutcome::Failed:
        return std::unexpected(PngError{"cannot read " + name + ": " + png_message});
    case ReadOutcome::WrongSize:
        return std::unexpected(PngError{name + " is " + std::to_string(width) + "x" +
                                        std::to_string(height) + ", expected " +
                                        std::to_string(size) + "x" + std::to_string(size)});
    case ReadOutcome::NotRgba8:
        return std::unexpected(PngError{name + " is not 8-bit RGBA"});
    case ReadOutcome::Interlaced:
        return std::unexpected(PngError{name + " is interlaced"});
    }
    return pixels;
}

} // namespace tools
