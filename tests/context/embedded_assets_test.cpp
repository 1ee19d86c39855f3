/*
 * Checks the compiled-in asset table and window icon against the files the build used. The asset
 * table holds one entry, "/index.html", which is found only by that exact path. Its bytes form a
 * Brotli stream that decodes to the configured page, and the page-hash table and global list are
 * empty. The icon's pixels must equal what libpng decodes from the 32-pixel icon file.
 * configured_page and stored_page each return an empty result when their side is missing, so the
 * tests' asserts stop on it instead of comparing against nothing.
 */
#include "context/embedded_assets.hpp"
#include "tests/common/files.hpp"

#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using tolvane::embedded_asset_table;

// The built-in page as the build configured it, or empty when it cannot be read.
std::string configured_page() {
    // A missing or unreadable file yields an empty string, which the callers assert against.
    auto const bytes = tolvane::test::read_file(TOLVANE_CONFIGURED_INDEX);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::span<std::uint8_t const> stored_page() {
    // find gives the entry or null, and null becomes an empty span that the tests then assert
    // against.
    auto const* entry = embedded_asset_table.find("/index.html");
    return entry ? entry->value : std::span<std::uint8_t const>{};
}

TEST(EmbeddedAssetTable, holds_one_page_under_the_first_hash_key) {
    EXPECT_EQ(embedded_asset_table.key, 0xe207de9eb6020399u);
    ASSERT_EQ(embedded_asset_table.displacements.size(), 1u);
    EXPECT_EQ(embedded_asset_table.displacements[0].d1, 0u);
    EXPECT_EQ(embedded_asset_table.displacements[0].d2, 0u);
    ASSERT_EQ(embedded_asset_table.entries.size(), 1u);
    EXPECT_EQ(embedded_asset_table.entries[0].key, "/index.html");
}

// Lookup matches byte for byte: a change of case, a missing or extra slash, a shortened name, an
// empty path or a trailing NUL all miss.
TEST(EmbeddedAssetTable, finds_exactly_the_stored_path) {
    struct Row {
        std::string_view path;
        bool found;
    };
    Row const rows[] = {
        {"/index.html", true},
        {"index.html", false},
        {"/", false},
        {"/INDEX.HTML", false},
        {"/index.html/", false},
        {"", false},
        {"/index.htm", false},
        {std::string_view("/index.html\0", 12), false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.path);
        auto const* entry = embedded_asset_table.find(row.path);
        EXPECT_EQ(entry != nullptr, row.found);
        if (entry) {
            // A hit must return the entry whose key is the searched path itself.
            EXPECT_EQ(entry->key, row.path);
        }
    }
}

TEST(EmbeddedAssetTable, page_hash_table_and_global_list_are_empty) {
    // This table shares the asset table's key but has no displacements and no entries, so every
    // lookup returns null.
    EXPECT_EQ(tolvane::embedded_page_hashes.key, 0xe207de9eb6020399u);
    EXPECT_TRUE(tolvane::embedded_page_hashes.displacements.empty());
    EXPECT_TRUE(tolvane::embedded_page_hashes.entries.empty());
    EXPECT_EQ(tolvane::embedded_page_hashes.find("/index.html"), nullptr);
    EXPECT_TRUE(tolvane::embedded_global_hashes.empty());
}

// The stream header's first bits: 1, then 3 bits n with window = 17 + n.
TEST(EmbeddedAssetTable, stored_page_declares_a_22_bit_window) {
    auto const stored = stored_page();
    ASSERT_FALSE(stored.empty());
    std::uint8_t const first = stored[0];
    ASSERT_EQ(first & 1, 1);
    // For example, a first byte with bit 0 set and bits 1 to 3 holding 5 declares 17 + 5 = 22.
    EXPECT_EQ(17 + ((first >> 1) & 7), 22);
}

TEST(EmbeddedAssetTable, stored_page_decodes_to_the_configured_page) {
    auto const stored = stored_page();
    std::string const page = configured_page();
    ASSERT_FALSE(page.empty());
    // The buffer is 64 bytes larger than the expected page. decoded_size passes in this capacity
    // and comes back as the number of bytes written, and resize then trims the buffer to that
    // count.
    std::string decoded(page.size() + 64, '\0');
    std::size_t decoded_size = decoded.size();
    ASSERT_EQ(BrotliDecoderDecompress(stored.size(), stored.data(), &decoded_size,
                                      reinterpret_cast<std::uint8_t*>(decoded.data())),
              BROTLI_DECODER_RESULT_SUCCESS);
    decoded.resize(decoded_size);
    EXPECT_EQ(decoded, page);
}

// The configured page links to the build's host and carries no template marker or script.
TEST(EmbeddedAssetTable, configured_page_links_to_the_hosted_site) {
    std::string const page = configured_page();
    // Here TOLVANE_HOST is joined to the neighbouring literals at compile time.
    EXPECT_NE(page.find("<a href=\"https://" TOLVANE_HOST "\">Ouvrir le site</a>"),
              std::string::npos);
    EXPECT_EQ(page.find("@TOLVANE"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(WindowIcon, equals_the_pixels_of_the_32_pixel_icon_file) {
    // Decoded by libpng's own reader, not the build tool's, so a fault there shows here.
    auto const file = tolvane::test::read_file(TOLVANE_ICON_PNG);
    ASSERT_TRUE(file.has_value()) << file.error();
    auto const pixels = tolvane::test::decode_rgba(*file);
    ASSERT_TRUE(pixels.has_value()) << pixels.error();
    // The sizes are compared first, so std::equal never reads past the end of window_icon_rgba.
    ASSERT_EQ(pixels->size(), tolvane::window_icon_rgba.size());
    EXPECT_TRUE(std::equal(pixels->begin(), pixels->end(), tolvane::window_icon_rgba.begin()));
}

} // namespace
