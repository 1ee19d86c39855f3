/*
 * Tests AssetSource both on the shipped asset table and on one-entry tables built inside the
 * tests. They check that it decodes the stored page, that any other path is absent, that large
 * streams decode whole, and that cut, damaged or over-long streams are all absent. They also check
 * that list hands back the stored bytes in place and that CSP hashes join the global and per-page
 * lists. OneAssetTable owns the bytes it serves, and compress makes Brotli streams from chosen
 * content.
 */
#include "context/asset_source.hpp"
#include "tests/common/files.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

namespace {

using tolvane::AssetSource;
using tolvane::EmbeddedAssets;
using Bytes = std::vector<std::uint8_t>;

// A one-entry table over `stored`, laid out like the shipped one.
class OneAssetTable {
public:
    // The bytes are moved into the object, and the entry's span then refers to m_stored, which is
    // why the object must stay where it was built.
    explicit OneAssetTable(Bytes stored)
        : m_stored(std::move(stored)) {
        m_entry[0] = {"/index.html", m_stored};
    }
    // The entry points into this object's own bytes.
    OneAssetTable(OneAssetTable const&) = delete;
    OneAssetTable& operator=(OneAssetTable const&) = delete;

    // Uses the same first constant and the single {0, 0} displacement as the csp_hashes test's
    // one-page table, with empty global and per-page hash lists.
    AssetSource source() const {
        return AssetSource(EmbeddedAssets{{0xe207de9eb6020399, m_pair, m_entry}, {}, {}});
    }

private:
    Bytes m_stored;
    std::array<support::Displacement, 1> m_pair{{{0, 0}}};
    std::array<support::PhfEntry<std::span<std::uint8_t const>>, 1> m_entry{};
};

// The buffer is sized by BrotliEncoderMaxCompressedSize, so it is never too small. `size` goes in
// as the room available and comes back as the bytes written. The arguments are quality 5 and a
// window of 2^22 bytes.
Bytes compress(Bytes const& input) {
    Bytes out(BrotliEncoderMaxCompressedSize(input.size()));
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, input.size(), input.data(), &size,
                                      out.data()));
    out.resize(size);
    return out;
}

// The stored page must equal the configured index file on disk, byte for byte.
TEST(AssetSource, get_decodes_the_stored_page) {
    AssetSource const source(tolvane::embedded_assets());
    auto const page = source.get("/index.html");
    ASSERT_TRUE(page.has_value());
    auto const configured = tolvane::test::read_file(TOLVANE_CONFIGURED_INDEX);
    ASSERT_TRUE(configured.has_value()) << configured.error();
    EXPECT_EQ(*page, *configured);
    // A second request decodes the same page again.
    auto const again = source.get("/index.html");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *page);
}

TEST(AssetSource, get_of_any_other_path_is_absent) {
    AssetSource const source(tolvane::embedded_assets());
    // Only an exact match counts: a missing slash, different case, a trailing slash or a suffix
    // are each absent.
    for (std::string_view path : {"index.html", "/", "", "/INDEX.HTML", "/index.html/",
                                  "/index.html.html", "/other.html"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(source.get(path).has_value());
    }
}

// Streams larger than both work buffers, in and out, pass through whole.
TEST(AssetSource, get_decodes_streams_larger_than_the_work_buffers) {
    // The fixed seed makes the content the same on every run. Sixteen letters compress, but not so
    // far that 300000 bytes fit in the work buffers.
    std::mt19937 random(7);
    Bytes content(300000);
    for (auto& byte : content)
        byte = static_cast<std::uint8_t>(random() % 16 + 'a');
    Bytes const stored = compress(content);
    ASSERT_GT(stored.size(), 3 * 4096u);
    OneAssetTable const table(stored);
    auto const decoded = table.source().get("/index.html");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, content);
}

// No prefix of a stream is a complete stream: every cut is an unexpected end.
TEST(AssetSource, get_of_a_cut_stream_is_absent) {
    // Every length from 0, the empty input, up to one byte short of the whole stream.
    auto const stored = tolvane::embedded_asset_table.entries[0].value;
    for (std::size_t length = 0; length < stored.size(); ++length) {
        SCOPED_TRACE(length);
        OneAssetTable const table(Bytes(stored.begin(), stored.begin() + length));
        EXPECT_FALSE(table.source().get("/index.html").has_value());
    }
}

TEST(AssetSource, get_of_a_damaged_stream_is_absent) {
    auto const stored = tolvane::embedded_asset_table.entries[0].value;
    struct Damage {
        char const* name;
        Bytes bytes;
    };
    Bytes bad_window(stored.begin(), stored.end());
    // Keeps the top bit of the first byte and replaces the other seven bits with 0x11.
    bad_window[0] = static_cast<std::uint8_t>((bad_window[0] & 0x80) | 0x11);
    Bytes scrambled(stored.begin(), stored.end());
    // Keeps the first four bytes and sets every later byte to 0xff.
    std::fill(scrambled.begin() + 4, scrambled.end(), 0xff);
    Damage const rows[] = {{"large-window marker", bad_window}, {"scrambled body", scrambled}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        OneAssetTable const table(row.bytes);
        EXPECT_FALSE(table.source().get("/index.html").has_value());
    }
}

// A complete stream followed by anything else is not the stored file.
TEST(AssetSource, get_of_a_stream_with_bytes_after_its_end_is_absent) {
    auto const stored = tolvane::embedded_asset_table.entries[0].value;
    Bytes const page(stored.begin(), stored.end());
    // A stream that fills the input work buffers exactly, so that the extra byte comes later.
    std::mt19937 random(11);
    // 20480 random bytes barely compress, so the stream comes out a little longer than its input.
    // The loop tries inputs of 20416 to 20479 bytes until one compresses to exactly 20480 bytes,
    // five whole 4096-byte buffers.
    Bytes noise(5 * 4096);
    for (auto& byte : noise)
        byte = static_cast<std::uint8_t>(random());
    Bytes large;
    for (std::size_t length = noise.size() - 64; length < noise.size(); ++length) {
        large = compress(Bytes(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(length)));
        if (large.size() == noise.size())
            break;
    }
    ASSERT_EQ(large.size(), noise.size());
    struct Row {
        char const* name;
        Bytes stream;
        Bytes extra;
    };
    Row const rows[] = {
        {"a zero byte", page, {0x00}},
        {"a second copy of the stream", page, page},
        {"a byte after a stream that ends with a work buffer", large, {0x00}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // The unaltered stream must decode first, so the absence below comes only from the extra
        // bytes.
        ASSERT_TRUE(OneAssetTable(row.stream).source().get("/index.html").has_value());
        Bytes bytes = row.stream;
        bytes.insert(bytes.end(), row.extra.begin(), row.extra.end());
        OneAssetTable const table(bytes);
        EXPECT_FALSE(table.source().get("/index.html").has_value());
    }
}

// Equal data pointers show that list returns the stored bytes in place rather than a copy.
TEST(AssetSource, list_gives_the_stored_bytes_in_place) {
    AssetSource const source(tolvane::embedded_assets());
    auto const pairs = source.list();
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, "/index.html");
    auto const stored = tolvane::embedded_asset_table.entries[0].value;
    EXPECT_EQ(pairs[0].second.data(), stored.data());
    EXPECT_EQ(pairs[0].second.size(), stored.size());
}

// Global hashes come first, then those of the page asked for, and only that page's.
TEST(AssetSource, csp_hashes_join_global_and_page_lists) {
    // Static storage keeps these arrays alive for as long as the spans held by `source`.
    static constexpr shell::CspHash global[] = {{shell::CspHash::Kind::Script, "'sha256-g'"}};
    static constexpr shell::CspHash page[] = {{shell::CspHash::Kind::Style, "'sha256-p'"}};
    static constexpr support::Displacement pair[] = {{0, 0}};
    static constexpr support::PhfEntry<std::span<shell::CspHash const>> pages[] = {
        {"/index.html", page}};
    AssetSource const source(
        EmbeddedAssets{tolvane::embedded_asset_table, global, {0xe207de9eb6020399, pair, pages}});
    auto const hashes = source.csp_hashes("/index.html");
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_EQ(hashes[0].hash, "'sha256-g'");
    EXPECT_EQ(hashes[1].hash, "'sha256-p'");
    // A page with no per-page entry gets only the global hashes.
    auto const other = source.csp_hashes("/other.html");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].hash, "'sha256-g'");
}

} // namespace
