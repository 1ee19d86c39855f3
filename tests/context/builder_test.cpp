// The application context as the shipped program builds it.

#include "context/context.hpp"
#include "context/embedded_assets.hpp"
#include "support/panic.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using tolvane::build_context;
using tolvane::shipped_inputs;

// Suite fixture: one shell::Context, built from the embedded assets and the shipped inputs, is
// shared by every test of the suite and read only as const through context().
class ShippedContext : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Built once per suite, not per test, so build_context runs a single time however many
        // tests read the result.
        s_context = new shell::Context(build_context(tolvane::embedded_assets(), shipped_inputs()));
    }
    // The fixture owns the context through this raw pointer and frees it after the suite's last
    // test.
    static void TearDownTestSuite() { delete s_context; }
    // No null check: this relies on SetUpTestSuite having run, which the framework does before any
    // test of the suite.
    static shell::Context const& context() { return *s_context; }
    static inline shell::Context* s_context = nullptr;
};

// The product is named the same way in the configuration, the package information and the only
// window's title, so a rename in just one input fails here.
TEST_F(ShippedContext, names_the_product_identically_everywhere) {
    auto const& config = context().config;
    EXPECT_EQ(config.product_name, "Tolvane");
    EXPECT_EQ(config.version, "0.1.0");
    EXPECT_EQ(config.identifier, "com.tolvane.app");
    // The identifier has three dot-separated parts: "com.tolvane.app" holds exactly two dots.
    EXPECT_EQ(std::ranges::count(config.identifier, '.'), 2);
    EXPECT_EQ(context().package_info.name, "Tolvane");
    ASSERT_EQ(config.app.windows.size(), 1u);
    EXPECT_EQ(config.app.windows[0].title, *config.product_name);
}

// The expected window is a default WindowConfig with seven fields set: url, center, width, height,
// minWidth, minHeight and title. The whole struct is then compared with ==, so any other field
// that leaves its default fails the test.
TEST_F(ShippedContext, window_main_differs_from_the_defaults_in_exactly_seven_fields) {
    auto const& windows = context().config.app.windows;
    ASSERT_EQ(windows.size(), 1u);
    auto const& window = windows[0];

    // The url is a variant, and only its ExternalAddress alternative passes. Its parts are then
    // checked one by one: https, the build's host, no explicit port, path "/" and query "app=1".
    auto const* external = std::get_if<shell::ExternalAddress>(&window.url);
    ASSERT_NE(external, nullptr) << "the window must open the hosted app, not a local page";
    EXPECT_EQ(external->url.scheme(), "https");
    EXPECT_EQ(external->url.host(), TOLVANE_HOST);
    EXPECT_FALSE(external->url.port().has_value());
    EXPECT_EQ(external->url.path(), "/");
    EXPECT_EQ(external->url.query(), "app=1");

    shell::WindowConfig expected;
    // The url is copied from the window because it was already checked part by part above, so the
    // struct comparison only tests the other fields.
    expected.url = window.url;
    expected.center = true;
    expected.width = 1280.0;
    expected.height = 800.0;
    expected.minWidth = 380.0;
    expected.minHeight = 600.0;
    expected.title = "Tolvane";
    EXPECT_TRUE(window == expected) << "a field other than the seven differs from its default";
    // The opening size must respect the minimum: 1280 ≥ 380 and 800 ≥ 600.
    EXPECT_GE(window.width, *window.minWidth);
    EXPECT_GE(window.height, *window.minHeight);
}

// The shell's defaults for the fields the program leaves alone.
TEST(WindowConfigDefaults, match_the_window_configuration_format) {
    // Each default is compared with a fixed value, so a changed default in the shell shows up
    // under the field's own name.
    shell::WindowConfig d;
    struct Switch {
        char const* name;
        bool value;
        bool expected;
    };
    // Each row pairs a switch's name with its current default and the expected value. The loop
    // below streams the name, so a mismatch names the switch.
    Switch const switches[] = {
        {"create", d.create, true},
        {"dragDropEnabled", d.dragDropEnabled, true},
        {"center", d.center, false},
        {"resizable", d.resizable, true},
        {"maximizable", d.maximizable, true},
        {"minimizable", d.minimizable, true},
        {"closable", d.closable, true},
        {"fullscreen", d.fullscreen, false},
        {"focus", d.focus, true},
        {"focusable", d.focusable, true},
        {"transparent", d.transparent, false},
        {"maximized", d.maximized, false},
        {"visible", d.visible, true},
        {"decorations", d.decorations, true},
        {"alwaysOnBottom", d.alwaysOnBottom, false},
        {"alwaysOnTop", d.alwaysOnTop, false},
        {"visibleOnAllWorkspaces", d.visibleOnAllWorkspaces, false},
        {"contentProtected", d.contentProtected, false},
        {"skipTaskbar", d.skipTaskbar, false},
        {"hiddenTitle", d.hiddenTitle, false},
        {"acceptFirstMouse", d.acceptFirstMouse, false},
        {"shadow", d.shadow, true},
        {"incognito", d.incognito, false},
        {"zoomHotkeysEnabled", d.zoomHotkeysEnabled, false},
        {"browserExtensionsEnabled", d.browserExtensionsEnabled, false},
        {"useHttpsScheme", d.useHttpsScheme, false},
        {"javascriptDisabled", d.javascriptDisabled, false},
        {"allowLinkPreview", d.allowLinkPreview, true},
        {"disableInputAccessoryView", d.disableInputAccessoryView, false},
        {"generalAutofillEnabled", d.generalAutofillEnabled, true},
    };
    for (auto const& s : switches)
        EXPECT_EQ(s.value, s.expected) << s.name;

    EXPECT_EQ(d.label, "main");
    // By default a window opens the local page "index.html", whereas the shipped window replaces
    // this with an external address.
    EXPECT_TRUE(d.url == shell::WindowAddress(shell::LocalPage{"index.html"}));
    EXPECT_EQ(d.width, 800.0);
    EXPECT_EQ(d.height, 600.0);
    EXPECT_EQ(d.titleBarStyle, shell::TitleBarStyle::System);
    EXPECT_EQ(d.scrollBarStyle, shell::ScrollBarStyle::Default);
    // Each flag is true when its optional field holds no value, so all 24 must be true for a
    // default WindowConfig.
    bool const absent[] = {
        !d.userAgent,
        !d.x,
        !d.y,
        !d.minWidth,
        !d.minHeight,
        !d.maxWidth,
        !d.maxHeight,
        !d.preventOverflow,
        !d.windowClassname,
        !d.theme,
        !d.trafficLightPosition,
        !d.tabbingIdentifier,
        !d.additionalBrowserArgs,
        !d.windowEffects,
        !d.parent,
        !d.proxyUrl,
        !d.devtools,
        !d.backgroundColor,
        !d.backgroundThrottling,
        !d.dataDirectory,
        !d.dataStoreIdentifier,
        !d.activityName,
        !d.createdByActivityName,
        !d.requestedBySceneIdentifier,
    };
    // 30 switches, 24 optional fields, and label, url, width, height, title, two styles: 61.
    static_assert(std::size(switches) + std::size(absent) + 7 == 61);
    // A single check covers all 24 flags, so a failure here does not say which field held a value.
    EXPECT_TRUE(std::ranges::all_of(absent, [](bool b) { return b; }));
}

// Covers the build section, the bundle section and the absence of any security policy or plugin.
TEST_F(ShippedContext, build_and_bundle_settings) {
    auto const& config = context().config;
    ASSERT_TRUE(config.build.dev_server_url.has_value());
    // The dev server address is checked as whole text and part by part, with an explicit port 3000
    // and path "/".
    EXPECT_EQ(config.build.dev_server_url->str(), "http://localhost:3000/");
    EXPECT_EQ(config.build.dev_server_url->scheme(), "http");
    EXPECT_EQ(config.build.dev_server_url->host(), "localhost");
    EXPECT_EQ(config.build.dev_server_url->port(), 3000);
    EXPECT_EQ(config.build.dev_server_url->path(), "/");
    // Compared as std::filesystem::path, so the relative "../dist" is matched as a path, not
    // merely as text.
    EXPECT_EQ(config.build.frontend_folder, std::filesystem::path("../dist"));

    // Vector equality compares element by element in order, so reordering the icons also fails.
    std::vector<std::string> const icons{"icons/32x32.png", "icons/128x128.png",
                                         "icons/128x128@2x.png", "icons/icon.icns",
                                         "icons/icon.ico"};
    EXPECT_EQ(config.bundle.icons, icons);
    // The install mode must be the DownloadedRuntime alternative of the variant, and it must be
    // silent.
    auto const* mode = std::get_if<shell::DownloadedRuntime>(
        &config.bundle.windows_packaging.webview_install_mode);
    ASSERT_NE(mode, nullptr) << "the install mode must name no runtime folder";
    EXPECT_TRUE(mode->silent);

    // Neither local pages nor dev server pages get a page policy, and no plugin is configured.
    EXPECT_FALSE(config.app.security.local_page_policy.has_value());
    EXPECT_FALSE(config.app.security.dev_server_page_policy.has_value());
    EXPECT_TRUE(config.plugins.empty());
}

TEST_F(ShippedContext, package_information) {
    auto const& package = context().package_info;
    // The extra parentheses keep the braced initializer's commas from splitting the macro
    // argument; the version is 0.1.0 with empty pre-release and build parts.
    EXPECT_TRUE((package.version == support::semver::Version{0, 1, 0, {}, {}}));
    EXPECT_TRUE(package.version.pre.empty());
    EXPECT_TRUE(package.version.build.empty());
    EXPECT_EQ(package.authors, "you");
    EXPECT_EQ(package.internal_name, "app");
    // The configuration's version text names the same version.
    ASSERT_TRUE(context().config.version.has_value());
    // The configuration's version text, parsed by support::semver::parse, must equal the package
    // version, so the two inputs cannot drift apart.
    EXPECT_TRUE((support::semver::parse(*context().config.version) == package.version));
    EXPECT_EQ(package.description, "A web shell");
}

TEST_F(ShippedContext, icon_is_the_constant_image_used_in_place_and_assets_answer) {
    auto const& icon = context().default_window_icon;
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->width, 32u);
    EXPECT_EQ(icon->height, 32u);
    // 32 × 32 pixels × 4 bytes (RGBA) = 4096.
    EXPECT_EQ(icon->rgba.size(), 4096u);
    // The same data pointer shows that the context refers to tolvane::window_icon_rgba in place
    // rather than holding a copy.
    EXPECT_EQ(icon->rgba.data(), tolvane::window_icon_rgba.data());

    ASSERT_NE(context().assets, nullptr);
    // Assets are looked up by a path with a leading slash, and the returned bytes are the page's
    // readable text.
    auto page = context().assets->get("/index.html");
    ASSERT_TRUE(page.has_value());
    // The bytes are viewed as characters without a copy to check the page's opening and its link
    // to the build's host.
    std::string_view text(reinterpret_cast<char const*>(page->data()), page->size());
    EXPECT_TRUE(text.starts_with("<!doctype html>\n<html lang=\"fr\">\n"));
    EXPECT_NE(text.find(std::string("<a href=\"https://") + TOLVANE_HOST + "\">Ouvrir le site</a>"),
              std::string_view::npos);
}

// A failing step unwinds with the unwrap message and the parser's description.
TEST(ContextBuilder, a_failed_parse_panics_with_the_unwrap_message) {
    // Only the version is broken, and the parse of "1.x.0" fails at its minor part, which the
    // panic message names.
    auto inputs = shipped_inputs();
    inputs.version = "1.x.0";
    try {
        build_context(tolvane::embedded_assets(), inputs);
        // Reached only if build_context returns normally instead of panicking.
        FAIL() << "no panic";
    } catch (support::Panic const& panic) {
        // The message is the unwrap prefix followed verbatim by the parser's description.
        EXPECT_EQ(panic.message,
                  "called `Result::unwrap()` on an `Err` value: unexpected character "
                  "\"x\" while parsing minor version number");
    }
}

// The fallible steps run in the builder's order, window address first and the window pattern
// last: with several inputs broken, the earliest step is the one that fails.
TEST(ContextBuilder, fails_at_the_earliest_broken_step) {
    // Each row says which inputs to break, and names holds a fragment that the failing step's
    // reason must contain.
    struct Row {
        char const* name;
        bool window_url, dev_url, version, window_pattern;
        char const* names; // what the failing step's reason names
    };
    // Each row repairs the earliest broken input of the row before it. With everything broken, the
    // window address's "[::1" is named. Without it, the dev address's "3000x" is named, then the
    // version "0.1" gives "minor version number", and at last the pattern "[".
    Row const rows[] = {
        {"all broken", true, true, true, true, "[::1"},
        {"all but the window address", false, true, true, true, "3000x"},
        {"version and pattern", false, false, true, true, "minor version number"},
        {"pattern", false, false, false, true, "glob pattern \"[\""},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto inputs = shipped_inputs();
        if (row.window_url)
            inputs.window_url = "https://[::1/?app=1";
        if (row.dev_url)
            inputs.dev_url = "http://localhost:3000x/";
        if (row.version)
            inputs.version = "0.1";
        if (row.window_pattern)
            inputs.window_pattern = "[";
        try {
            build_context(tolvane::embedded_assets(), inputs);
            // ADD_FAILURE rather than FAIL, because FAIL would return from the test and skip the
            // remaining rows.
            ADD_FAILURE() << "no panic";
        } catch (support::Panic const& panic) {
            EXPECT_TRUE(panic.message.starts_with("called `Result::unwrap()` on an `Err` value: "))
                << panic.message;
            // Only a fragment of the reason is matched, because the full text differs from one
            // parser to another.
            EXPECT_NE(panic.message.find(row.names), std::string::npos) << panic.message;
        }
    }
}

} // namespace
