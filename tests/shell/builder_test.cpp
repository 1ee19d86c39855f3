// The shell's build and run steps over a recording back end: plug-ins, windows, asset set-up.

#include "shell/app.hpp"
#include "shell/platform.hpp"
#include "shell/webview_runtime.hpp"
#include "support/panic.hpp"
#include "tests/common/context.hpp"
#include "tests/common/stub_assets.hpp"
#include "tests/shell/fake_backend.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Logs into the test's own log when the shell sets its assets up, so tests can see when setup ran,
// or that it never did.
class RecordingAssets final : public tolvane::test::StubAssets {
public:
    explicit RecordingAssets(Log& log)
        : m_log(log) {}
    void setup(shell::App&) override { m_log.push_back("assets setup"); }

private:
    Log& m_log;
};

// Each pair gives a window's label and its `create` flag, kept in list order.
shell::Context context_with(Log& log, std::vector<std::pair<std::string, bool>> windows) {
    shell::Context context = tolvane::test::empty_context(std::make_unique<RecordingAssets>(log));
    for (auto& [label, create] : windows) {
        shell::WindowConfig window;
        window.label = label;
        window.create = create;
        context.config.app.windows.push_back(std::move(window));
    }
    return context;
}

// A fake back end whose log is the test's log.
struct Recording {
    // Shared with every fake back end this builder makes, so the test can read what the back end
    // was asked after the build or run.
    std::shared_ptr<tolvane::test::FakeRecord> record =
        std::make_shared<tolvane::test::FakeRecord>();
    // Sets the refused label on the shared record at each call; a later call replaces the earlier
    // label, and the default refuses only a window whose label is empty.
    shell::Builder builder(std::string failing_label = {}) {
        record->failing_label = std::move(failing_label);
        return tolvane::test::fake_builder(record);
    }
};

// The nine plug-ins are listed in registration order, with "channel" last; reading them requires
// holding the registry's lock.
TEST(Builder, registers_the_core_plugins_in_order_then_the_channel_plugin) {
    Log log;
    Recording backend;
    auto app = backend.builder().build(context_with(log, {}));
    ASSERT_TRUE(app.has_value()) << app.error().message;
    std::vector<std::string> names;
    auto lock = (*app)->plugins().lock();
    for (auto const& plugin : (*app)->plugins().plugins(lock))
        names.emplace_back(plugin->name());
    EXPECT_EQ(names, (std::vector<std::string>{"path", "event", "window", "webview", "app",
                                               "resources", "image", "menu", "channel"}));
}

// Each build gets a new 32-character invocation key. The shared record keeps only the options of
// the last build, hence the check against the second app.
TEST(Builder, records_the_command_line_and_a_fresh_invocation_key) {
    Log log;
    Recording backend;
    auto first = backend.builder().build(context_with(log, {}));
    auto second = backend.builder().build(context_with(log, {}));
    ASSERT_TRUE(first && second);
    ASSERT_FALSE((*first)->environment().args.empty());
    // The C library's copy of this process's argv[0].
    EXPECT_EQ((*first)->environment().args[0], program_invocation_name);
    EXPECT_EQ((*first)->bridge().invocation_key().size(), 32u);
    EXPECT_NE((*first)->bridge().invocation_key(), (*second)->bridge().invocation_key());
    // The back end gets the key for the bridge's own script.
    EXPECT_EQ(backend.record->options.invocation_key, (*second)->bridge().invocation_key());
}

// The pages reach the back end that shows them; without the application's, the shell's own.
TEST(Builder, hands_the_back_end_the_applications_recovery_pages_or_the_wordless_ones) {
    Log log;
    Recording backend;
    auto builder = backend.builder();
    ASSERT_TRUE(std::move(builder).build(context_with(log, {})));
    // With no pages set, the back end receives the shell's wordless ones.
    EXPECT_EQ(backend.record->options.recovery_pages.page, shell::RecoveryPages::wordless().page);

    auto pages = shell::RecoveryPages::wordless();
    pages.page = "<p>{message}</p>";
    pages.crash.message = "stopped";
    auto with_pages = backend.builder();
    with_pages.set_recovery_pages(pages);
    ASSERT_TRUE(std::move(with_pages).build(context_with(log, {})));
    EXPECT_EQ(backend.record->options.recovery_pages.page, "<p>{message}</p>");
    // The crash page fills `{message}` from `crash.message`: "<p>{message}</p>" with "stopped"
    // gives "<p>stopped</p>".
    EXPECT_EQ(shell::crash_page(backend.record->options.recovery_pages), "<p>stopped</p>");
}

TEST(Builder, a_back_end_that_cannot_start_is_a_build_error) {
    Log log;
    // A back-end factory that returns an error string makes `build` fail with that same string as
    // its message.
    auto app = shell::Builder([](shell::BackendOptions const&) {
                   return std::expected<std::unique_ptr<shell::Backend>, std::string>(
                       std::unexpected(std::string("no display")));
               }).build(context_with(log, {}));
    ASSERT_FALSE(app.has_value());
    EXPECT_EQ(app.error().message, "no display");
}

TEST(Run, creates_the_windows_marked_create_in_list_order_then_sets_up_the_assets) {
    Log log;
    Recording backend;
    // Runs after the loop has signalled ready, and moves the back end's window lines ahead of
    // "assets setup", so the log reads in the order things happened.
    backend.record->script = [&](shell::BackendEvents&, tolvane::test::FakeRecord& record) {
        log.insert(log.begin(), record.log.begin(), record.log.end());
    };
    auto app = backend.builder().build(
        context_with(log, {{"main", true}, {"hidden", false}, {"second", true}}));
    ASSERT_TRUE(app.has_value());
    int events = 0;
    // The script never calls `quit`, so the fake loop ends by throwing `LoopEnded`, after the run
    // callback has seen exactly one event.
    EXPECT_THROW((*app)->run([&](shell::App&, shell::RunEvent const&) { ++events; }),
                 tolvane::test::LoopEnded);
    // "hidden" is not created; "main" and "second" open at the local index page in list order, and
    // the assets are set up only after both.
    EXPECT_EQ(log, (Log{"window main app://localhost/index.html",
                        "window second app://localhost/index.html", "assets setup"}));
    EXPECT_EQ(events, 1);
}

TEST(Run, a_window_that_cannot_be_created_panics) {
    Log log;
    Recording backend;
    auto app =
        backend.builder("second").build(context_with(log, {{"main", true}, {"second", true}}));
    ASSERT_TRUE(app.has_value());
    ::testing::internal::CaptureStderr();
    try {
        (*app)->run([](shell::App&, shell::RunEvent const&) {});
    } catch (support::Panic const& panic) {
        // The back end's refusal, "no room for second", is wrapped in the setup panic message.
        EXPECT_EQ(panic.message, "Failed to setup app: no room for second");
    } catch (tolvane::test::LoopEnded const&) {
        ADD_FAILURE() << "no panic";
    }
    ::testing::internal::GetCapturedStderr();
    // The window before the failing one was still created; nothing after the failure ran, so the
    // assets were never set up.
    EXPECT_EQ(backend.record->log, (Log{"window main app://localhost/index.html"}));
    EXPECT_TRUE(log.empty()) << "the assets were set up";
}

// Only the fixed-runtime mode points the system web view at a folder beside the executable,
// and only that mode looks the resource directory up.
TEST(WebviewRuntimeLocation, is_set_only_for_a_fixed_runtime_with_a_known_resource_directory) {
    // Each row resets the variable to "inherited", so a row that leaves it alone shows that value.
    constexpr char const* variable = "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
    struct Row {
        char const* name;
        shell::WebviewInstallMode mode;
        std::optional<std::filesystem::path> resource_dir;
        char const* expected;
        int lookups;
    };
    // A fixed runtime joins the resource directory with its relative folder: "/opt/app" and
    // "runtime/webview" give "/opt/app/runtime/webview". When the lookup finds no directory, the
    // variable is left as it was. A downloaded runtime never calls the lookup at all.
    Row const rows[] = {
        {"fixed runtime", shell::FixedRuntime{"runtime/webview"}, "/opt/app",
         "/opt/app/runtime/webview", 1},
        {"fixed runtime, unknown resource directory", shell::FixedRuntime{"runtime"}, std::nullopt,
         "inherited", 1},
        {"downloaded runtime", shell::DownloadedRuntime{}, "/opt/app", "inherited", 0},
        {"downloaded runtime, not silent", shell::DownloadedRuntime{.silent = false}, "/opt/app",
         "inherited", 0},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        setenv(variable, "inherited", 1);
        int lookups = 0;
        shell::apply_webview_runtime_location(row.mode, [&] {
            ++lookups;
            return row.resource_dir;
        });
        EXPECT_STREQ(std::getenv(variable), row.expected);
        EXPECT_EQ(lookups, row.lookups);
    }
    // Removes the variable so that later tests in the process do not see it.
    unsetenv(variable);
}

TEST(Platform, the_resource_directory_is_the_executables_folder) {
    auto dir = shell::platform::executable_dir();
    ASSERT_TRUE(dir.has_value());
    std::filesystem::path const invoked(program_invocation_name);
    // `equivalent` compares file identity, so the check holds whether argv[0] was given as a
    // relative or an absolute path.
    EXPECT_TRUE(std::filesystem::equivalent(*dir / invoked.filename(), invoked)) << *dir;
}

} // namespace
