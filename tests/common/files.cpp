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
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return std::unexpected(std::string("libpng: ") + image.message);
    return pixels;
}

} // namespace tolvane::test
