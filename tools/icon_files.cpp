// Maintainer's tool behind tools/render-icons; the build compiles it but never runs it.
//
//   icon_files recode <in .png> <out .png>   re-encodes any PNG as 8-bit RGBA with only the
//                                            IHDR, IDAT and IEND chunks
//   icon_files ico <out .ico> <png>...       writes an icon directory whose images are the PNG
//                                            files whole, in argument order

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <png.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Thrown by fail and caught in main, which prints the message and exits with 1.
struct Failure {
    std::string message;
};

[[noreturn]] void fail(std::string_view what, std::string_view path) {
    throw Failure{std::string(what) + ": " + std::string(path)};
}

// libpng needs its error handler not to return. The jump lands in the setjmp of the function
// currently calling libpng, which then returns false. Warnings are dropped.
void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_png_warning(png_structp, png_const_charp) {}

struct Reader {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    // info is made only when png exists, so callers test info alone for both failures.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    Reader() = default;
    Reader(Reader const&) = delete;
    Reader& operator=(Reader const&) = delete;
    ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct Writer {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    Writer() = default;
    Writer(Writer const&) = delete;
    Writer& operator=(Writer const&) = delete;
    ~Writer() { png_destroy_write_struct(&png, &info); }
};

// The libpng calls between setjmp and a possible longjmp sit in functions that hold no C++
// object with a destructor, so the jump skips nothing.
bool read_header(png_structp png, png_infop info, std::FILE* file) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_read_info(png, info);
    // These transforms bring any input to 8-bit RGBA: expand palette, low-bit grey and
    // transparency, cut 16-bit samples to 8, widen grey to RGB, and add an opaque alpha where none
    // exists.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    // De-interlaces, so png_read_image returns whole rows of an interlaced image.
    png_set_interlace_handling(png);
    // Refreshes info so the width and row bytes read back reflect the transforms.
    png_read_update_info(png, info);
    return true;
}

bool read_pixels(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// With nothing set but the header, libpng writes only IHDR, IDAT and IEND.
bool write_rgba(png_structp png, png_infop info, std::FILE* file, png_uint_32 width,
                png_uint_32 height, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

void recode(char const* in_path, char const* out_path) {
    File const in(std::fopen(in_path, "rb"));
    if (!in)
        fail("cannot open", in_path);
    Reader reader;
    if (!reader.info || !read_header(reader.png, reader.info, in.get()))
        fail("cannot decode", in_path);
    png_uint_32 const width = png_get_image_width(reader.png, reader.info);
    png_uint_32 const height = png_get_image_height(reader.png, reader.info);
    // Four bytes per pixel; the check confirms the transforms produced 8-bit RGBA rows.
    std::size_t const row_size = std::size_t{width} * 4;
    if (png_get_rowbytes(reader.png, reader.info) != row_size)
        fail("unexpected row size", in_path);
    std::vector<png_byte> pixels(row_size * height);
    // Each row pointer goes into one contiguous buffer, top row first.
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.data() + row_size * y;
    if (!read_pixels(reader.png, rows.data()))
        fail("cannot decode", in_path);

    // The output is opened only after decoding succeeds, so a bad input leaves no output file.
    File out(std::fopen(out_path, "wb"));
    if (!out)
        fail("cannot create", out_path);
    Writer writer;
    if (!writer.info || !write_rgba(writer.png, writer.info, out.get(), width, height, rows.data()))
        fail("cannot encode", out_path);
    // Releasing stops the File deleter from closing it again. fclose flushes, so a late write
    // error shows here.
    if (std::fclose(out.release()) != 0)
        fail("cannot write", out_path);
}

std::vector<std::uint8_t> read_all(char const* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot open", path);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // bad() tells a read error apart from the normal end of file.
    if (in.bad())
        fail("cannot read", path);
    return bytes;
}

// Writes the low byte first, as the ICO format stores numbers little-endian. put32 writes two such
// halves, so 0x00010203 becomes 03 02 01 00.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// PNG stores the IHDR width and height big-endian.
std::uint32_t big_endian32(std::span<std::uint8_t const> bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

void ico(char const* out_path, std::span<char*> png_paths) {
    constexpr std::size_t header_size = 6;
    constexpr std::size_t entry_size = 16;
    std::vector<std::vector<std::uint8_t>> images;
    for (char const* path : png_paths)
        images.push_back(read_all(path));

    std::vector<std::uint8_t> out;
    put16(out, 0); // reserved
    put16(out, 1); // type: icon
    put16(out, static_cast<std::uint32_t>(images.size()));
    // The first image follows the header and all entries. With six images that is 6 + 16 * 6 =
    // 102.
    auto offset = static_cast<std::uint32_t>(header_size + entry_size * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        std::span<std::uint8_t const> const png = images[i];
        // A PNG has an 8-byte signature and a 4-byte chunk length, then "IHDR" at 12, the width at
        // 16 and the height at 20, so 24 bytes are needed.
        if (png.size() < 24 ||
            std::string_view(reinterpret_cast<char const*>(&png[12]), 4) != "IHDR")
            fail("not a PNG", png_paths[i]);
        std::uint32_t const width = big_endian32(png.subspan(16, 4));
        std::uint32_t const height = big_endian32(png.subspan(20, 4));
        // Only square images from 1 to 256 pixels are allowed, since an entry holds each side in
        // one byte.
        if (width == 0 || width > 256 || height != width)
            fail("unsupported icon size", png_paths[i]);
        out.push_back(static_cast<std::uint8_t>(width == 256 ? 0 : width)); // 0 stands for 256
        out.push_back(static_cast<std::uint8_t>(height == 256 ? 0 : height));
        out.push_back(0); // colour count
        out.push_back(0); // reserved
        put16(out, 1);    // planes
        put16(out, 32);   // bits per pixel
        put32(out, static_cast<std::uint32_t>(png.size()));
        put32(out, offset);
        // Each image starts where the one before it ends.
        offset += static_cast<std::uint32_t>(png.size());
    }
    // Images are appended in entry order, matching the offsets computed above.
    for (auto const& png : images)
        out.insert(out.end(), png.begin(), png.end());

    std::ofstream file(out_path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<char const*>(out.data()), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file)
        fail("cannot write", out_path);
}

} // namespace

int main(int argc, char** argv) {
    // args[0] is the program name. recode takes exactly two paths, while ico takes an output and
    // at least one PNG.
    std::span<char*> const args(argv, static_cast<std::size_t>(argc));
    try {
        if (args.size() == 4 && std::string_view(args[1]) == "recode") {
            recode(args[2], args[3]);
            return 0;
        }
        if (args.size() >= 4 && std::string_view(args[1]) == "ico") {
            ico(args[2], args.subspan(3));
            return 0;
        }
    } catch (Failure const& failure) {
        std::cerr << "icon_files: " << failure.message << '\n';
        return 1;
    }
    // Any other argument list, including none, prints usage and exits with 2.
    std::cerr << "usage: icon_files recode <in .png> <out .png> | icon_files ico <out .ico> "
                 "<png>...\n";
    return 2;
}
