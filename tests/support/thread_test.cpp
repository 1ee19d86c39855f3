// Named threads with a chosen stack, and how their panics end.

#include "support/panic.hpp"
#include "support/thread.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The closure returns the name the library reports, the name the system holds and the stack size
// pthread reports, joined by '|', so one comparison checks all three.
TEST(Thread, runs_with_its_name_and_exactly_the_stack_size_asked_for) {
    auto handle = support::spawn({.name = "build-context", .stack_size = 0x800000}, [] {
        // Linux thread names take at most 16 bytes including the terminating null. "build-context"
        // has 13 characters, so it fits whole.
        char system_name[16] = {};
        pthread_getname_np(pthread_self(), system_name, sizeof system_name);
        pthread_attr_t attributes;
        // pthread_getattr_np fills a fresh attribute object for the running thread, and that
        // object must be destroyed after reading.
        pthread_getattr_np(pthread_self(), &attributes);
        std::size_t stack = 0;
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        return std::string(support::current_thread_name()) + "|" + system_name + "|" +
               std::to_string(stack);
    });
    ASSERT_TRUE(handle.has_value()) << describe(handle.error());
    // join consumes the handle, hence the move. A value in the outcome means the closure returned
    // normally.
    auto outcome = std::move(*handle).join();
    ASSERT_TRUE(outcome.has_value());
    // The stack size must match exactly, not be rounded up: 0x800000 is 8 MiB.
    EXPECT_EQ(*outcome, "build-context|build-context|" + std::to_string(0x800000));
}

TEST(Thread, a_panic_ends_only_the_thread_and_releases_what_it_built) {
    // The witness starts with a use count of 1 here. The closure's copy and `held` raise it while
    // the thread runs.
    auto witness = std::make_shared<int>(0);
    auto handle = support::spawn({.name = "panicking", .stack_size = 0x100000}, [witness] {
        auto held = witness; // released by the unwinding
        support::panic("boom");
        return 1;
    });
    ASSERT_TRUE(handle.has_value());
    auto outcome = std::move(*handle).join();
    EXPECT_FALSE(outcome.has_value());
    // The count falls back to 1 only if the panic unwound the thread and its closure was destroyed
    // before join returned.
    EXPECT_EQ(witness.use_count(), 1) << "the thread's closure was not released";
}

TEST(Thread, another_exception_is_reported_and_ends_the_thread_as_panicked) {
    ::testing::internal::CaptureStderr();
    auto handle = support::spawn({.name = "throwing", .stack_size = 0x100000},
                                 []() -> int { throw std::runtime_error("not a panic"); });
    ASSERT_TRUE(handle.has_value());
    EXPECT_FALSE(std::move(*handle).join().has_value());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "thread 'throwing' ended by an exception that is not a panic: not a panic\n");
}

TEST(Thread, a_refused_stack_size_is_a_spawn_error_with_the_systems_reason_and_code) {
    // The test expects the system to refuse a one-byte stack with EINVAL and spawn to return that
    // refusal as its error.
    auto handle = support::spawn({.name = "tiny", .stack_size = 1}, [] { return 0; });
    ASSERT_FALSE(handle.has_value());
    EXPECT_EQ(handle.error().code, EINVAL);
    // The reason's wording is the C library's; the code after it is ours.
    std::string const text = describe(handle.error());
    // describe must end with " (os error N)" and have the system's reason before it.
    std::string const code = " (os error " + std::to_string(EINVAL) + ")";
    EXPECT_TRUE(text.ends_with(code)) << text;
    EXPECT_GT(text.size(), code.size()) << "no reason before the code";
}

TEST(Panic, reports_the_thread_the_location_and_the_message) {
    ::testing::internal::CaptureStderr();
    int line = 0;
    try {
        // Records the line of the panic call just below, because the report names the caller's
        // location.
        line = __LINE__ + 1;
        support::panic("it broke");
    } catch (support::Panic const& panic) {
        EXPECT_EQ(panic.message, "it broke");
    }
    auto report = ::testing::internal::GetCapturedStderr();
    // rfind with position 0 matches only at the start, so a result of 0 means the report begins
    // with this prefix.
    EXPECT_EQ(report.rfind("thread 'main' panicked at tests/support/thread_test.cpp:" +
                               std::to_string(line) + ":",
                           0),
              0u)
        << report;
    // The location line ends in a colon and the message follows on its own line.
    EXPECT_TRUE(report.ends_with(":\nit broke\n")) << report;
}

TEST(Panic, run_main_turns_a_panic_into_exit_code_101) {
    ::testing::internal::CaptureStderr();
    // Both a panic and any other exception give 101; a normal return gives 0.
    EXPECT_EQ(support::run_main([] { support::panic("fatal"); }), 101);
    EXPECT_EQ(support::run_main([] {}), 0);
    EXPECT_EQ(support::run_main([] { throw std::logic_error("a fault"); }), 101);
    // Only the last report, the one for the logic_error, is checked; the panic's report comes
    // before it in the capture.
    EXPECT_TRUE(::testing::internal::GetCapturedStderr().ends_with(
        "thread 'main' ended by an exception that is not a panic: a fault\n"));
}

} // namespace
