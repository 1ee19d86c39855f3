// The maintainer's icon tool reproduces the committed icon files from their images.
#include "tests/common/files.hpp"
#include "tests/common/process.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// TOLVANE_ICONS_DIR comes from the build and names the folder of committed icon files.
fs::path const icons_dir = TOLVANE_ICONS_DIR;

// Throws with the reader's error text, so a missing or unreadable file ends the test.
Bytes read(fs::path const& path) {
    auto bytes = tolvane::test::read_file(path);
    if (!bytes)
        throw std::runtime_error(bytes.error());
    return *bytes;
}

void write(fs::path const& path, Bytes const& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Reads n bytes at `at` as a little-endian number, starting from the highest byte so each shift
// moves earlier bytes up. For example, bytes 06 00 with n = 2 give 6. b.at throws past the end.
std::uint32_t le(Bytes const& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | b.at(at + static_cast<std::size_t>(i));
    return v;
}

struct Run {
    int exit_code;
    std::string stderr_text;
};

Run icon_files(std::vector<std::string> args) {
    // The tool's path, TOLVANE_ICON_FILES, becomes argv[0].
    args.insert(args.begin(), TOLVANE_ICON_FILES);
    tolvane::test::Process process(args);
    auto ended = process.wait(30s);
    // Waits at most 30 seconds. A process that has not ended, or ended without an exit code, fails
    // the test by throwing.
    if (!ended || !ended->exit_code)
        throw std::runtime_error("icon_files did not exit");
    return {*ended->exit_code, process.stderr_text()};
}

class IconFiles : public testing::Test {
protected:
    fs::path const dir =
        fs::temp_directory_path() / ("icon_files_test." + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(IconFiles, packs_the_committed_icon_from_the_images_it_holds) {
    Bytes const ico = read(icons_dir / "icon.ico");
    // The ICO header is 6 bytes with the image count at offset 4. Each 16-byte directory entry
    // after it holds the image size at +8 and its offset at +12.
    std::uint32_t const count = le(ico, 4, 2);
    ASSERT_EQ(count, 6u);
    std::vector<std::string> args{"ico", (dir / "icon.ico").string()};
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t const entry = 6 + 16 * std::size_t{i};
        std::size_t const size = le(ico, entry + 8, 4), offset = le(ico, entry + 12, 4);
        // Guards the copy below from reading past the end of the file.
        ASSERT_LE(offset + size, ico.size());
        auto const png = dir / ("image" + std::to_string(i) + ".png");
        // Each embedded image is written out whole, in directory order, so the tool must rebuild
        // the committed file byte for byte.
        write(png, Bytes(ico.begin() + static_cast<std::ptrdiff_t>(offset),
                         ico.begin() + static_cast<std::ptrdiff_t>(offset + size)));
        args.push_back(png.string());
    }
    auto const run = icon_files(args);
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(read(dir / "icon.ico"), ico);
}

// The committed images were written by this encoder: recoding one gives its very bytes, also
// when the input carries a chunk the output must not.
TEST_F(IconFiles, recodes_to_only_the_three_chunks_and_the_same_bytes) {
    for (char const* name : {"32x32.png", "128x128.png", "128x128@2x.png"}) {
        SCOPED_TRACE(name);
        Bytes const committed = read(icons_dir / name);
        ASSERT_GT(committed.size(), 33u);
        // A tEXt chunk after IHDR (8 signature bytes + 25 for IHDR).
        std::string const text("Comment\0drawn by hand", 21);
        // The chunk length is stored as 4 big-endian bytes. Only the low byte is set, since the
        // text is 21 bytes long.
        Bytes chunk{0, 0, 0, static_cast<std::uint8_t>(text.size()), 't', 'E', 'X', 't'};
        chunk.insert(chunk.end(), text.begin(), text.end());
        auto const crc = static_cast<std::uint32_t>(
            crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4)));
        for (int shift : {24, 16, 8, 0})
            chunk.push_back(static_cast<std::uint8_t>(crc >> shift));
        // The 33 bytes are the 8-byte signature plus IHDR: 4 length, 4 type, 13 data and 4 CRC
        // bytes.
        Bytes with_text(committed.begin(), committed.begin() + 33);
        with_text.insert(with_text.end(), chunk.begin(), chunk.end());
        with_text.insert(with_text.end(), committed.begin() + 33, committed.end());
        write(dir / "in.png", with_text);

        auto const run =
            icon_files({"recode", (dir / "in.png").string(), (dir / "out.png").string()});
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        // Equality needs the tEXt chunk dropped and the encoding deterministic.
        EXPECT_EQ(read(dir / "out.png"), committed);
    }
}

TEST_F(IconFiles, refuses_what_is_not_a_png_and_names_it) {
    // The 40 bytes pass the tool's 24-byte length check, so the ico run fails on the missing IHDR
    // instead.
    write(dir / "notes.txt", Bytes(40, 'x'));
    for (auto const& args : std::vector<std::vector<std::string>>{
             {"ico", (dir / "out.ico").string(), (dir / "notes.txt").string()},
             {"recode", (dir / "notes.txt").string(), (dir / "out.png").string()}}) {
        SCOPED_TRACE(args.front());
        auto const run = icon_files(args);
        EXPECT_EQ(run.exit_code, 1);
        // Failures exit with 1 and name the offending file on stderr.
        EXPECT_NE(run.stderr_text.find("notes.txt"), std::string::npos) << run.stderr_text;
    }
    // An unknown command prints usage and exits with 2.
    EXPECT_EQ(icon_files({"pack"}).exit_code, 2);
}

} // namespace
