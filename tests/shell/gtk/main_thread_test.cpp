// The GTK runtime refuses to start its event loop off the main thread.

#include "shell/gtk/default_builder.hpp"
#include "support/thread.hpp"
#include "tests/common/context.hpp"

#include <gtest/gtest.h>

namespace {

TEST(GtkBackend, refuses_to_be_created_anywhere_but_the_main_thread) {
    ::testing::internal::CaptureStderr();
    // The build runs on a thread named not-main with a 1 MiB stack and reports whether it produced
    // a value.
    auto handle = support::spawn({.name = "not-main", .stack_size = 0x100000}, [] {
        return shell::default_builder().build(tolvane::test::empty_context()).has_value();
    });
    ASSERT_TRUE(handle.has_value());
    auto outcome = std::move(*handle).join();
    auto report = ::testing::internal::GetCapturedStderr();
    // No value means the thread did not return a built backend: it is expected to stop in a panic.
    EXPECT_FALSE(outcome.has_value()) << "the build step went on off the main thread";
    EXPECT_NE(report.find("thread 'not-main' panicked at shell/app.cpp:"), std::string::npos)
        << report;
    EXPECT_NE(report.find("\nthe event loop must be created on the main thread\n"),
              std::string::npos)
        << report;
}

} // namespace
