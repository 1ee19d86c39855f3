// What the local origin answers for a request path, through the assets' exact lookup.

#include "shell/local_origin.hpp"
#include "tests/common/stub_assets.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

class MapAssets final : public tolvane::test::StubAssets {
public:
    using Files = std::map<std::string, std::string, std::less<>>;
    explicit MapAssets(Files files)
        : m_files(std::move(files)) {}
    std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override {
        asked.emplace_back(path);
        auto it = m_files.find(path);
        if (it == m_files.end())
            return std::nullopt;
        return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
    }

    mutable std::vector<std::string> asked;

private:
    Files m_files;
};

struct Row {
    char const* path;
    char const* body; // null: nothing is served
    char const* mime;
    std::vector<std::string> asked;
};

TEST(LocalOrigin, tries_the_path_then_html_then_index_then_the_root_index) {
    Row const rows[] = {
        {"/index.html", "root", "text/html", {"/index.html"}},
        {"/", "root", "text/html", {"/", "/.html", "/index.html"}},
        {"", "root", "text/html", {"/", "/.html", "/index.html"}},
        {"/about", "about", "text/html", {"/about", "/about.html"}},
        {"/docs", "docs", "text/html", {"/docs", "/docs.html", "/docs/index.html"}},
        {"/style.css", "body{}", "text/css", {"/style.css"}},
        {"//style.css", "body{}", "text/css", {"/style.css"}},
        {"/no/such/page",
         "root",
         "text/html",
         {"/no/such/page", "/no/such/page.html", "/no/such/page/index.html", "/index.html"}},
        {"/INDEX.HTML",
         "root",
         "text/html",
         {"/INDEX.HTML", "/INDEX.HTML.html", "/INDEX.HTML/index.html", "/index.html"}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.path);
        MapAssets assets(MapAssets::Files{{"/index.html", "root"},
                                          {"/about.html", "about"},
                                          {"/docs/index.html", "docs"},
                                          {"/style.css", "body{}"}});
        auto response = shell::serve_local(assets, row.path);
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(std::string(response->body.begin(), response->body.end()), row.body);
        EXPECT_EQ(response->mime_type, row.mime);
        EXPECT_EQ(assets.asked, row.asked);
    }
}

TEST(LocalOrigin, answers_nothing_when_no_form_of_the_path_is_stored) {
    MapAssets assets(MapAssets::Files{{"/about.html", "about"}});
    EXPECT_FALSE(shell::serve_local(assets, "/missing").has_value());
    EXPECT_EQ(assets.asked, (std::vector<std::string>{"/missing", "/missing.html",
                                                      "/missing/index.html", "/index.html"}));
}

TEST(LocalOrigin, content_type_follows_the_extension) {
    std::pair<char const*, char const*> const rows[] = {
        {"/index.html", "text/html"},
        {"/a/app.JS", "text/javascript"},
        {"/img/logo.png", "image/png"},
        {"/data.json", "application/json"},
        {"/font.woff2", "font/woff2"},
        {"/README", "application/octet-stream"},
        {"/dir.d/file", "application/octet-stream"},
        {"/x.unknown", "application/octet-stream"},
    };
    for (auto const& [path, mime] : rows)
        EXPECT_EQ(shell::mime_type_for(path), mime) << path;
}

// The scheme handler is asked for every host of the scheme: it serves exactly the local one.
TEST(LocalOrigin, serves_requests_only_for_exactly_the_local_host) {
    std::pair<char const*, std::optional<std::string>> const rows[] = {
        {"app://localhost/index.html", "/index.html"},
        {"app://localhost/", "/"},
        {"app://localhost", ""},
        {"app://localhost/a%20b.html", "/a b.html"},
        {"app://localhost/x?query#fragment", "/x"},
        {"app://localhost/%00", std::nullopt},
        {"app://local%68ost/index.html", std::nullopt},
        {"app://LOCALHOST/index.html", std::nullopt},
        {"app://localhost:80/index.html", std::nullopt},
        {"app://user:pw@localhost/index.html", std::nullopt},
        {"app://localhost./index.html", std::nullopt},
        {"app://example.org/index.html", std::nullopt},
        {"http://localhost/index.html", std::nullopt},
        {"not an address", std::nullopt},
    };
    for (auto const& [uri, path] : rows)
        EXPECT_EQ(shell::local_request_path(uri), path) << uri;
}

} // namespace
