// The real program in a real X window: what a user sees when it starts and when it closes.

#include "context/embedded_assets.hpp"
#include "tests/common/http_server.hpp"
#include "tests/common/process.hpp"
#include "tests/common/xwindow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace std::chrono_literals;
using tolvane::test::Process;
using tolvane::test::XDisplay;
using tolvane::test::XWindowId;

namespace {

constexpr auto window_limit = 30s;

class ProgramWindow : public ::testing::Test {
protected:
    XWindowId open(Process& program) {
        std::optional<XWindowId> window;
        bool shown = tolvane::test::wait_until(
            [&] {
                return (window = x.find_window(program.pid())).has_value() || !program.running();
            },
            window_limit);
        if (!shown || !window)
            ADD_FAILURE() << "no window appeared; stderr:\n" << program.stderr_text();
        return window.value_or(0);
    }

    void expect_main_window(XWindowId window) {
        EXPECT_EQ(x.title(window), "Tolvane");
        auto area = x.geometry(window);
        EXPECT_EQ(area.width, 1280);
        EXPECT_EQ(area.height, 800);
        EXPECT_EQ(area.x, (x.screen_width() - 1280) / 2);
        EXPECT_EQ(area.y, (x.screen_height() - 800) / 2);
        auto hints = x.size_hints(window);
        ASSERT_TRUE(hints.min.has_value());
        EXPECT_EQ(*hints.min, std::make_pair(380, 600));
        EXPECT_FALSE(hints.max.has_value());
    }

    void close_and_expect_exit_zero(Process& program, XWindowId window) {
        x.request_close(window);
        auto ended = program.wait(window_limit);
        ASSERT_TRUE(ended.has_value()) << "the program did not end after its window closed";
        EXPECT_EQ(ended->exit_code, 0) << program.stderr_text();
    }

    XDisplay x;
    tolvane::test::TempProfile profile;
};

TEST_F(ProgramWindow, opens_centred_at_its_size_with_the_icon_and_exits_zero_on_close) {
    Process program({TOLVANE_BINARY}, profile.env());
    XWindowId window = open(program);
    ASSERT_NE(window, 0u);
    expect_main_window(window);

    auto icon = x.icon(window, 32);
    ASSERT_TRUE(icon.has_value()) << "no 32x32 _NET_WM_ICON";
    EXPECT_TRUE(std::equal(icon->begin(), icon->end(), tolvane::window_icon_rgba.begin(),
                           tolvane::window_icon_rgba.end()));

    close_and_expect_exit_zero(program, window);
}

// The program's own environment file shows only what it was started with; the web view's
// processes, started after the build step, show what the program's environment had become.
TEST_F(ProgramWindow, leaves_an_inherited_runtime_folder_and_ignores_extra_arguments) {
    Process program({TOLVANE_BINARY, "--fullscreen", "--url=https://example.org/", "extra"},
                    profile.env({{"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", "/inherited/runtime"}}));
    XWindowId window = open(program);
    ASSERT_NE(window, 0u);
    expect_main_window(window);

    // The window maps before the web view starts its processes, so a child may still be in
    // the middle of its exec, with no environment to read yet: look until each one shows it.
    std::string const inherited =
        std::string("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER=/inherited/runtime") + '\0';
    auto const inherits = [&](pid_t child) {
        auto const environment = tolvane::test::environ_of(child);
        return environment.starts_with(inherited) ||
               environment.find('\0' + inherited) != std::string::npos;
    };
    std::vector<pid_t> children;
    EXPECT_TRUE(tolvane::test::wait_until(
        [&] {
            children = tolvane::test::children_of(program.pid());
            return !children.empty() && std::ranges::all_of(children, inherits);
        },
        window_limit))
        << children.size() << " processes of the web view, not all with the inherited value";

    close_and_expect_exit_zero(program, window);
}

struct PageFeatures {
    bool dark_background = false;
    bool orange_dot = false;
    bool white_text = false;
};

PageFeatures look_at(XDisplay& x, XWindowId window) {
    auto area = x.geometry(window);
    auto pixels = x.pixels(window, {0, 0, area.width, area.height});
    PageFeatures seen;
    auto const& corner = pixels.front();
    seen.dark_background = corner.r == 0x07 && corner.g == 0x07 && corner.b == 0x08;
    for (auto const& p : pixels) {
        // The dot pulses, so its colour is only near #FF4800 at the height of a beat.
        seen.orange_dot |= p.r > 0xE0 && p.g > 0x30 && p.g < 0x60 && p.b < 0x20;
        seen.white_text |= p.r > 0xF0 && p.g > 0xF0 && p.b > 0xF0;
    }
    return seen;
}

// Any path of the local origin shows the one built-in page: dark, with the orange dot and text.
TEST_F(ProgramWindow, local_origin_renders_the_built_in_page_for_any_path) {
    for (auto const* url : {"app://localhost/", "app://localhost/index.html",
                            "app://localhost/no/such/page", "app://localhost/missing.css"}) {
        SCOPED_TRACE(url);
        Process program({TOLVANE_HARNESS, std::string("--window-url=") + url}, profile.env());
        XWindowId window = open(program);
        ASSERT_NE(window, 0u);
        PageFeatures seen;
        bool rendered = tolvane::test::wait_until(
            [&] {
                seen = look_at(x, window);
                return seen.dark_background && seen.orange_dot && seen.white_text;
            },
            window_limit);
        EXPECT_TRUE(rendered) << "background " << seen.dark_background << ", dot "
                              << seen.orange_dot << ", text " << seen.white_text;
        close_and_expect_exit_zero(program, window);
    }
}

// The web view's profile lives in the user's data and cache folders, named after the
// application's identifier, so a session cookie of the hosted app outlives the process.
TEST_F(ProgramWindow, keeps_the_web_profile_across_runs) {
    tolvane::test::HttpServer site([](tolvane::test::HttpRequest const& request) {
        tolvane::test::HttpResponse response{{}, "<!doctype html><title>site</title>signed in"};
        if (request.path == "/sign-in") {
            response.headers.push_back(
                "Set-Cookie: session=kept-across-runs; Max-Age=86400; Path=/");
            // Asked for only once the page is in, and with the cookie once the jar holds it.
            response.body += "<img src=\"/pixel.png\">";
        }
        return response;
    });
    auto asked_with_cookie = [&](std::string const& path) {
        auto requests = site.requests();
        return std::ranges::any_of(
            requests, [&](auto const& r) { return r.path == path && !r.header("Cookie").empty(); });
    };

    for (auto const* path : {"/sign-in", "/again"}) {
        SCOPED_TRACE(path);
        auto before = site.requests().size();
        Process program({TOLVANE_HARNESS, "--window-url=" + site.url(path)}, profile.env());
        XWindowId window = open(program);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(tolvane::test::wait_until(
            [&] {
                return std::string_view(path) == "/sign-in" ? asked_with_cookie("/pixel.png")
                                                            : site.requests().size() > before;
            },
            window_limit));
        close_and_expect_exit_zero(program, window);
    }
    auto requests = site.requests();
    auto again =
        std::ranges::find(requests, std::string("/again"), &tolvane::test::HttpRequest::path);
    ASSERT_NE(again, requests.end());
    EXPECT_EQ(again->header("Cookie"), "session=kept-across-runs");
    EXPECT_TRUE(std::filesystem::is_directory(profile.home() / "data" / "com.tolvane.app"));
    EXPECT_TRUE(std::filesystem::is_directory(profile.home() / "cache" / "com.tolvane.app"));
}

} // namespace
