// What the local origin answers for a request path, through the assets' exact lookup.

#include "shell/local_origin.hpp"
#include "tests/common/stub_assets.hpp"

#include <gtest/gtest.h>

#include <map>
#include <variant>

namespace {

// Assets backed by a map that record every path asked for, so tests can check the exact order of
// lookups.
class MapAssets final : public tolvane::test::StubAssets {
public:
    using Files = std::map<std::string, std::string, std::less<>>;
    explicit MapAssets(Files files)
        : m_files(std::move(files)) {}
    std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override {
        // Recorded before the lookup, so misses appear in the list too.
        asked.emplace_back(path);
        auto it = m_files.find(path);
        if (it == m_files.end())
            return std::nullopt;
        return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
    }

    // Mutable because get is const but must still record each request.
    mutable std::vector<std::string> asked;

private:
    Files m_files;
};

struct Row {
    char const* path;
    char const* body; // null: nothing is served
    char const* mime;
    // Every path looked up, in order.
    std::vector<std::string> asked;
};

TEST(LocalOrigin, tries_the_path_then_html_then_index_then_the_root_index) {
    // Traced for /docs: /docs misses, /docs.html misses, /docs/index.html hits, so three lookups.
    // An empty path is served as /, so / gets a literal /.html try; a doubled leading slash
    // collapses to one. Lookups are exact, so /INDEX.HTML misses /index.html and ends on the root
    // index.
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
        // A fresh map per row, so asked holds only that row's lookups.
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
    // With no root index either, all four forms miss and nothing is served.
    EXPECT_FALSE(shell::serve_local(assets, "/missing").has_value());
    EXPECT_EQ(assets.asked, (std::vector<std::string>{"/missing", "/missing.html",
                                                      "/missing/index.html", "/index.html"}));
}

TEST(LocalOrigin, content_type_follows_the_extension) {
    // The extension is matched without case (app.JS) and only in the last path part: a dot in a
    // folder name gives no type, and an unknown extension gives octet-stream.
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

// The scheme handler is asked for every host of the scheme: it serves exactly the local one,
// and says why it refuses a request.
TEST(LocalOrigin, serves_requests_only_for_exactly_the_local_host) {
    using Kind = shell::LocalError::Kind;
    using namespace std::string_view_literals;
    struct Row {
        std::string_view uri;
        // A string is the decoded path expected back; a Kind is the refusal expected.
        std::variant<std::string, Kind> expected;
    };
    // Percent escapes in the path are decoded and the query and fragment dropped; a decoded NUL or
    // a bad escape is InvalidPath. The host must be exactly localhost as written: escaped,
    // capitalised, with a port, user info or a trailing dot, or under another scheme, it is
    // refused.
    Row const rows[] = {
        {"app://localhost/index.html", "/index.html"},
        {"app://localhost/", "/"},
        {"app://localhost", ""},
        {"app://localhost/a%20b.html", "/a b.html"},
        {"app://localhost/x?query#fragment", "/x"},
        {"app://localhost/%00", Kind::InvalidPath},
        {"app://localhost/a%00b", Kind::InvalidPath},
        {"app://localhost/%zz", Kind::InvalidPath},
        // A NUL would end the address early for GLib and name the path before it.
        {"app://localhost/a\0/b.html"sv, Kind::InvalidPath},
        {"app://local%68ost/index.html", Kind::NotLocalOrigin},
        {"app://LOCALHOST/index.html", Kind::NotLocalOrigin},
        {"app://localhost:80/index.html", Kind::NotLocalOrigin},
        {"app://user:pw@localhost/index.html", Kind::NotLocalOrigin},
        {"app://localhost./index.html", Kind::NotLocalOrigin},
        {"app://localhostx/index.html", Kind::NotLocalOrigin},
        {"app://example.org/index.html", Kind::NotLocalOrigin},
        {"http://localhost/index.html", Kind::NotLocalOrigin},
        {"app:/", Kind::NotLocalOrigin},
        {"not an address", Kind::NotLocalOrigin},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.uri);
        auto path = shell::local_request_path(row.uri);
        if (auto const* expected = std::get_if<std::string>(&row.expected)) {
            ASSERT_TRUE(path.has_value()) << path.error().message;
            EXPECT_EQ(*path, *expected);
        } else {
            // The streamed path is evaluated only when this assertion fails, which is exactly when
            // a value exists.
            ASSERT_FALSE(path.has_value()) << *path;
            EXPECT_EQ(path.error().kind, std::get<Kind>(row.expected));
            // Every refusal carries a message, not just a kind.
            EXPECT_FALSE(path.error().message.empty());
        }
    }
}

TEST(LocalOrigin, a_request_names_what_is_wrong_with_it) {
    MapAssets assets(MapAssets::Files{{"/index.html", "root"}});
    EXPECT_EQ(shell::serve_local_request(assets, "app://localhost/%00").error().message,
              "invalid path on the local origin");
    EXPECT_EQ(shell::serve_local_request(assets, "app://elsewhere/").error().message,
              "not the local origin");
    MapAssets empty(MapAssets::Files{});
    // A well-formed local request for a path that no form matches, root index included, gives
    // NotFound.
    auto missing = shell::serve_local_request(empty, "app://localhost/index.html");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, shell::LocalError::Kind::NotFound);
    // /about is not in this map, so after the query is dropped the fallback to the root index
    // serves root.
    auto found = shell::serve_local_request(assets, "app://localhost/about?x");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(std::string(found->body.begin(), found->body.end()), "root");
}

} // namespace
