/*
 * Reads a file whole into bytes, decodes a PNG to RGBA pixels and writes RGB pixels as a PNG, each
 * reporting failure as a message instead of throwing; the PNG work uses libpng's simplified
 * png_image interface.
 */
#include "tests/common/files.hpp"

#include <png.h>

#include <fstream>
#include <iterator>

namespace tolvane::test {

std::expected<std::vector<std::uint8_t>, std::string> read_file(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::unexpected("cannot open \"" + path.string() + "\"");
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    // Reaching end of file is not an error here; only bad() marks a failed read.
    if (in.bad())
        return std::unexpected("cannot read \"" + path.string() + "\"");
    return bytes;
}

std::expected<std::vector<std::uint8_t>, std::string>
decode_rgba(std::span<std::uint8_t const> file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return std::unexpected(std::string("libpng: ") + image.message);
    // Setting the format after the header is read makes libpng convert any colour type to RGBA;
    // with a row stride of 0 the buffer is width×height×4 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return std::unexpected(std::string("libpng: ") + image.message);
    return pixels;
}

std::expected<void, std::string> write_png(std::filesystem::path const& path,
                                           std::span<std::uint8_t const> rgb, int width,
                                           int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Packed RGB needs width×height×3 bytes, e.g. 12 for 2×2; any other size is refused before
    // libpng reads the span.
    if (rgb.size() != PNG_IMAGE_SIZE(image))
        return std::unexpected("the pixels do not fill the image");
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr))
        return std::unexpected(std::string("libpng: ") + image.message);
    return {};
}

} // namespace tolvane::test
