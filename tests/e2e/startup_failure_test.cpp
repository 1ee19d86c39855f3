// How start-up fails: what the program writes on its error stream and how the process ends.

#include "tests/common/process.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using tolvane::test::Process;

namespace {

constexpr auto exit_limit = 60s;

// The program must not reach a display in these tests: if it gets that far, it fails otherwise.
// In a sanitizer build the allocator must hand failures to the program's own handler, and the
// preloaded shim may come before the sanitizer's runtime; other builds ignore the setting.
std::map<std::string, std::string> without_display(std::map<std::string, std::string> extra = {}) {
    extra.emplace("DISPLAY", "");
    extra.emplace("WAYLAND_DISPLAY", "");
    char const* asan = std::getenv("ASAN_OPTIONS");
    extra.emplace("ASAN_OPTIONS", std::string(asan ? asan : "") +
                                      ":allocator_may_return_null=1:verify_asan_link_order=0");
    return extra;
}

// A sanitizer's own notes ("==pid==WARNING: ...") are not the program's output.
std::string without_sanitizer_lines(std::string const& text) {
    std::string kept;
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(start, 2, "==") != 0)
            kept.append(text, start, end - start);
        start = end;
    }
    return kept;
}

// Waits for the program to end, then expects exit code 101 and an error stream that is
// exactly `expected`, a regular expression.
void expect_exit_101(Process& program, std::string const& expected) {
    auto ended = program.wait(exit_limit);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->exit_code, 101);
    auto text = program.stderr_text();
    EXPECT_TRUE(std::regex_match(text, std::regex(expected))) << text;
}

struct FaultyInput {
    char const* name;
    char const* flag;
    char const* error; // the error's description, as a regular expression
};

// An address's reason is GLib's wording: a line that names the part at fault where there is one.
constexpr FaultyInput faulty_inputs[] = {
    {"window address", "--window-url=https://[::1/?app=1", "[^\n]*\\[::1[^\n]*"},
    {"window address without a host", "--window-url=a:/..//", "[^\n]*a:/\\.\\.//[^\n]*"},
    {"relative window address", "--window-url=/?app=1", "[^\n]+"},
    {"development address", "--dev-url=http://localhost:3000x/", "[^\n]*3000x[^\n]*"},
    {"version", "--version=0.1", "unexpected end of input while parsing minor version number"},
    {"version with leading zero", "--version=0.01.0",
     "invalid leading zero in minor version number"},
    {"window pattern", "--window-pattern=[",
     "invalid glob pattern \"\\[\" at position 0: unclosed character class"},
};

TEST(StartupFailure, a_failing_context_step_reports_the_panic_and_one_line_then_exits_101) {
    for (auto const& row : faulty_inputs) {
        SCOPED_TRACE(row.name);
        Process program({TOLVANE_HARNESS, row.flag}, without_display());
        expect_exit_101(
            program,
            std::string("thread 'build-context' panicked at src/lib\\.cpp:[0-9]+:[0-9]+:\n"
                        "called `Result::unwrap\\(\\)` on an `Err` value: ") +
                row.error +
                "\nerror: the generated application context panicked during its creation\n");
    }
}

// Failures on the main thread panic there; the panic reaches the process entry as exit code 101.
TEST(StartupFailure, main_thread_failures_panic_once_and_exit_101) {
    struct Row {
        char const* name;
        std::map<std::string, std::string> env;
        char const* message;
    };
    Row const rows[] = {
        {"the context thread cannot be created",
         {{"LD_PRELOAD", FAIL_CONTEXT_THREAD_SHIM}},
         // The C library's reason, then the code.
         "unable to create thread with 8MiB stack: [^\n]+ \\(os error 11\\)"},
        {"the shell cannot be built",
         {},
         "error while running the application: failed to initialize GTK: cannot open the display"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Process program({TOLVANE_BINARY}, without_display(row.env));
        expect_exit_101(program,
                        std::string("thread 'main' panicked at src/lib\\.cpp:[0-9]+:[0-9]+:\n") +
                            row.message + "\n");
    }
}

// The source location of the first panic report in `text`, or nothing.
std::string panic_location(std::string const& text) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("panicked at ([^\n]*):\n")))
        return {};
    return match[1];
}

// The context phase fails at one place, the statement that starts the context thread, whether
// the thread cannot be created or the builder fails in any step; the build step at another.
TEST(StartupFailure, the_context_phase_reports_one_location_and_the_build_step_its_own) {
    std::vector<std::string> context_phase;
    for (auto const& row : faulty_inputs) {
        Process program({TOLVANE_HARNESS, row.flag}, without_display());
        ASSERT_TRUE(program.wait(exit_limit).has_value());
        context_phase.push_back(panic_location(program.stderr_text()));
    }
    Process no_thread({TOLVANE_BINARY},
                      without_display({{"LD_PRELOAD", FAIL_CONTEXT_THREAD_SHIM}}));
    ASSERT_TRUE(no_thread.wait(exit_limit).has_value());
    context_phase.push_back(panic_location(no_thread.stderr_text()));
    Process no_display({TOLVANE_BINARY}, without_display());
    ASSERT_TRUE(no_display.wait(exit_limit).has_value());
    auto const build_step = panic_location(no_display.stderr_text());

    for (auto const& location : context_phase) {
        EXPECT_TRUE(location.starts_with("src/lib.cpp:")) << location;
        EXPECT_EQ(location, context_phase.front());
    }
    EXPECT_TRUE(build_step.starts_with("src/lib.cpp:")) << build_step;
    EXPECT_NE(build_step, context_phase.front());
}

// The main thread fills the asset table and moves it into the context thread's closure.
TEST(StartupFailure, the_asset_table_is_filled_on_the_main_thread) {
    Process program({TOLVANE_HARNESS, "--report-asset-table-thread"}, without_display());
    ASSERT_TRUE(program.wait(exit_limit).has_value());
    EXPECT_TRUE(program.stderr_text().starts_with("asset table filled on thread 'main'\n"))
        << program.stderr_text();
}

TEST(StartupFailure, a_failed_allocation_writes_one_line_and_aborts_without_unwinding) {
    for (auto const* size : {"1125899906842624", "18446744073709551615"}) {
        SCOPED_TRACE(size);
        Process program({TOLVANE_HARNESS, std::string("--allocate=") + size}, without_display());
        auto ended = program.wait(exit_limit);
        ASSERT_TRUE(ended.has_value());
        EXPECT_EQ(ended->signal, SIGABRT);
        EXPECT_EQ(without_sanitizer_lines(program.stderr_text()),
                  std::string("memory allocation of ") + size + " bytes failed\n");
    }
}

} // namespace
