// The web view's profile as the real program keeps it: where it lives, and what the program
// does when it is damaged or cannot be written.

#include "tests/common/http_server.hpp"
#include "tests/common/process.hpp"
#include "tests/common/xwindow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

using namespace std::chrono_literals;
using tolvane::test::HttpRequest;
using tolvane::test::HttpResponse;
using tolvane::test::HttpServer;
using tolvane::test::Process;
using tolvane::test::XWindowId;
namespace fs = std::filesystem;

namespace {

constexpr auto window_limit = 30s;
constexpr auto local_page = "--window-url=app://localhost/";
constexpr auto identifier = "com.tolvane.app";

std::string read_file(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(fs::path const& path, std::string const& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The lines of `text` that contain `part`.
std::vector<std::string> lines_with(std::string const& text, std::string_view part) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) != std::string::npos)
            found.push_back(line);
    return found;
}

// Every path under `root` whose file name is `name`.
std::vector<fs::path> find_named(fs::path const& root, std::string const& name) {
    std::vector<fs::path> found;
    for (auto const& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == name)
            found.push_back(entry.path());
    return found;
}

class Profile : public testing::Test {
protected:
    // Runs the program until its window is up and `done` holds, then closes it; returns what
    // it wrote on its error stream.
    std::string run(
        std::vector<std::string> argv, std::map<std::string, std::string> env,
        std::function<bool()> const& done = [] { return true; }) {
        Process program(std::move(argv), std::move(env));
        std::optional<XWindowId> window;
        bool shown = tolvane::test::wait_until(
            [&] {
                return (window = x.find_window(program.pid())).has_value() || !program.running();
            },
            window_limit);
        EXPECT_TRUE(shown && window) << "no window appeared; stderr:\n" << program.stderr_text();
        if (!window)
            return program.stderr_text();
        EXPECT_TRUE(tolvane::test::wait_until(done, window_limit)) << program.stderr_text();
        x.request_close(*window);
        auto ended = program.wait(window_limit);
        EXPECT_TRUE(ended.has_value()) << "the program did not end after its window closed";
        if (ended) {
            EXPECT_EQ(ended->exit_code, 0) << program.stderr_text();
        }
        return program.stderr_text();
    }

    // Opens `path` of the cookie site: "/sign-in" until the session cookie it sets is in the
    // jar, any other path until the site was asked for it; and until `also` holds.
    std::string visit(
        std::string const& path, std::map<std::string, std::string> env = {},
        std::function<bool()> const& also = [] { return true; }) {
        auto before = site.requests().size();
        if (env.empty())
            env = profile().env();
        // The page's image, asked for once the page is in, carries the cookie once the jar has it.
        auto const with_session_cookie = [](HttpRequest const& r) {
            return r.path == "/pixel.png" && !r.header("Cookie").empty();
        };
        return run({TOLVANE_HARNESS, "--window-url=" + site.url(path)}, std::move(env), [&] {
            bool visited = path == "/sign-in" ? asked_since(before, with_session_cookie)
                                              : asked_for(path, before);
            return visited && also();
        });
    }

    // Whether a request after the site's first `before` ones is `wanted`. Only requests with a
    // path can be: the engine may open a connection and send nothing on it, which the site
    // records too, even after the run that opened it has ended.
    bool asked_since(std::size_t before,
                     std::function<bool(HttpRequest const&)> const& wanted) const {
        auto requests = site.requests();
        return std::any_of(requests.begin() + static_cast<long>(before), requests.end(), wanted);
    }
    bool asked_for(std::string const& path, std::size_t before) const {
        return asked_since(before, [&](HttpRequest const& r) { return r.path == path; });
    }

    // The Cookie header of the last request for `path`.
    std::string cookie_sent_with(std::string const& path) const {
        auto requests = site.requests();
        auto last = std::ranges::find(requests.rbegin(), requests.rend(), path, &HttpRequest::path);
        return last == requests.rend() ? "(not asked for)" : last->header("Cookie");
    }

    fs::path profile_data() { return profile().home() / "data" / identifier; }

    tolvane::test::XDisplay x;
    tolvane::test::TempProfile& profile() { return *m_profile; }

    std::unique_ptr<tolvane::test::TempProfile> m_profile =
        std::make_unique<tolvane::test::TempProfile>();
    HttpServer site{[](HttpRequest const& request) {
        HttpResponse response{{}, "<!doctype html><title>site</title>signed in"};
        if (request.path == "/sign-in") {
            response.headers.push_back(
                "Set-Cookie: session=kept-across-runs; Max-Age=86400; Path=/");
            // Asked for only once the page is in, and with the cookie once the jar holds it.
            response.body += "<img src=\"/pixel.png\">";
        }
        return response;
    }};
};

// Before the repair, each of these lost every later run's cookies without a word.
TEST_F(Profile, a_damaged_cookie_store_is_set_aside_and_a_fresh_one_keeps_cookies_again) {
    enum class Damage { garbage, truncated, folder, dangling_link };
    struct Case {
        char const* name;
        Damage damage;
    };
    Case const cases[] = {
        {"garbage", Damage::garbage},
        {"truncated", Damage::truncated},
        {"a folder", Damage::folder},
        {"a link that leads nowhere", Damage::dangling_link},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        m_profile = std::make_unique<tolvane::test::TempProfile>();
        auto const store = profile_data() / "cookies.sqlite";
        std::string kept;
        switch (c.damage) {
        case Damage::garbage:
            kept = std::string(3000, '\x5a') + "not a database";
            write_file(store, kept);
            break;
        case Damage::truncated: {
            // A store the web view wrote itself, cut after its first page.
            visit("/sign-in");
            ASSERT_GT(fs::file_size(store), 4096u);
            fs::resize_file(store, 4096);
            kept = read_file(store);
            break;
        }
        case Damage::folder:
            write_file(store / "left-by-the-user", "x");
            break;
        case Damage::dangling_link:
            // As a profile copied from another computer can hold one.
            kept = (profile().home() / "gone" / "cookies.sqlite").string();
            fs::create_directories(store.parent_path());
            fs::create_symlink(kept, store);
            break;
        }

        auto const first = visit("/sign-in");
        auto const said = lines_with(first, "cookie store");
        ASSERT_EQ(said.size(), 1u) << first;
        EXPECT_NE(said[0].find("moved it to"), std::string::npos) << said[0];

        std::vector<fs::path> aside;
        for (auto const& entry : fs::directory_iterator(profile_data()))
            if (entry.path().filename().string().starts_with("cookies.sqlite.damaged-"))
                aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(said[0].find(aside[0].string()), std::string::npos) << said[0];
        if (c.damage == Damage::folder)
            EXPECT_EQ(read_file(aside[0] / "left-by-the-user"), "x");
        else if (c.damage == Damage::dangling_link)
            EXPECT_EQ(fs::read_symlink(aside[0]), kept);
        else
            EXPECT_EQ(read_file(aside[0]), kept);

        auto const second = visit("/again");
        EXPECT_TRUE(lines_with(second, "cookie store").empty()) << second;
        EXPECT_EQ(cookie_sent_with("/again"), "session=kept-across-runs");
    }
}

// Relative XDG folders count as unset, and without a usable HOME the password database names
// the home folder: the working directory never takes the profile.
TEST_F(Profile, lives_in_the_user_folders_whatever_the_working_directory) {
    auto const cwd = profile().home() / "cwd";
    auto const home = profile().home() / "home";
    auto const account = profile().home() / "account";
    for (auto const& folder : {cwd, home, account})
        fs::create_directories(folder);
    struct Case {
        char const* name;
        std::vector<std::string> env;
        fs::path expected_home;
    };
    Case const cases[] = {
        {"relative XDG folders",
         {"HOME=" + home.string(), "XDG_DATA_HOME=data", "XDG_CACHE_HOME=cache"},
         home},
        {"empty HOME", {"HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME="}, account},
        {"relative HOME", {"HOME=home", "XDG_DATA_HOME=data", "XDG_CACHE_HOME="}, account},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // env(1) sets what a test process cannot: empty values, and the working directory.
        std::vector<std::string> argv{"/usr/bin/env", "-C", cwd.string(),
                                      "LD_PRELOAD=" ACCOUNT_HOME_SHIM,
                                      "TEST_ACCOUNT_HOME=" + account.string()};
        argv.insert(argv.end(), c.env.begin(), c.env.end());
        argv.insert(argv.end(), {TOLVANE_HARNESS, local_page});
        auto const said = run(argv, {});
        EXPECT_TRUE(lines_with(said, "warning:").empty()) << said;
        EXPECT_TRUE(find_named(cwd, identifier).empty());
        EXPECT_TRUE(fs::is_directory(c.expected_home / ".local/share" / identifier));
        EXPECT_TRUE(fs::is_directory(c.expected_home / ".cache" / identifier));
        fs::remove_all(c.expected_home / ".local");
        fs::remove_all(c.expected_home / ".cache");
    }
}

// Folder by folder: a profile folder the program cannot write costs only what it holds, and a
// line names it. What would have gone there goes to a private temporary folder, gone at the end.
TEST_F(Profile, a_folder_that_cannot_be_written_costs_only_what_it_holds) {
    auto const home = profile().home();
    auto const file = home / "a-file";
    write_file(file, "x");
    write_file(home / "e" / identifier, "x");
    auto const temporary = home / "tmp";
    enum Lost { data = 1, cache = 2 };
    struct Case {
        char const* name;
        fs::path data;
        fs::path cache;
        int lost;
    };
    Case const cases[] = {
        {"cache folder under a file", home / "d", file / "cache", Lost::cache},
        {"cache folder is a file", home / "d", home / "e", Lost::cache},
        {"data folder under a file", file / "data", home / "c", Lost::data},
        {"data folder is a file", home / "e", home / "c", Lost::data},
        {"data folder not in the file-name encoding", home / "data\xff", home / "c", Lost::data},
        {"both under a file", file / "data", file / "cache", Lost::data | Lost::cache},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(temporary);
        fs::create_directories(temporary);
        for (auto const& folder : {home / "c", home / "d"})
            fs::remove_all(folder);
        std::map<std::string, std::string> env{{"XDG_DATA_HOME", c.data.string()},
                                               {"XDG_CACHE_HOME", c.cache.string()},
                                               {"TMPDIR", temporary.string()}};
        // With one folder lost, what the engine keeps in it shows up in the temporary folder.
        char const* stand_in = c.lost == Lost::cache  ? "WebKitCache"
                               : c.lost == Lost::data ? "storage"
                                                      : nullptr;
        auto const said = visit(
            "/sign-in", env, [&] { return !stand_in || !find_named(temporary, stand_in).empty(); });

        std::vector<std::string> expected;
        if (c.lost & Lost::data)
            expected.push_back("data folder \"" + (c.data / identifier).string() + "\"");
        if (c.lost & Lost::cache)
            expected.push_back("cache folder \"" + (c.cache / identifier).string() + "\"");
        auto const lines = lines_with(said, "web-view");
        ASSERT_EQ(lines.size(), expected.size()) << said;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].starts_with("warning: ")) << lines[i];
            EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
            EXPECT_NE(lines[i].find("will not be kept"), std::string::npos) << lines[i];
        }
        EXPECT_TRUE(fs::is_empty(temporary)) << "the temporary folder outlived the run";
        EXPECT_EQ(fs::exists(c.cache / identifier / "WebKitCache"), !(c.lost & Lost::cache));

        if (!(c.lost & Lost::data)) {
            visit("/again", env);
            EXPECT_EQ(cookie_sent_with("/again"), "session=kept-across-runs");
        }
    }
}

// The cookie store's check is not on the way to the window: held in the middle, the window still
// maps; and the page, loaded once the check is done, gets the cookies the store holds.
TEST_F(Profile, the_window_maps_while_the_cookie_store_is_checked) {
    visit("/sign-in");
    auto const release = profile().home() / "release-the-check";
    auto before = site.requests().size();
    bool asked_while_held = true;
    run({TOLVANE_HARNESS, "--window-url=" + site.url("/again")},
        profile().env({{"LD_PRELOAD", HOLD_COOKIE_STORE_SHIM},
                       {"TEST_HOLD_COOKIE_STORE_UNTIL", release.string()}}),
        [&] {
            if (!fs::exists(release)) {
                asked_while_held = asked_for("/again", before);
                write_file(release, "");
            }
            return asked_for("/again", before);
        });
    EXPECT_FALSE(asked_while_held) << "the page was loaded before the check was done";
    EXPECT_EQ(cookie_sent_with("/again"), "session=kept-across-runs");
}

} // namespace
