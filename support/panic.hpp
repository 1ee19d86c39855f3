#pragma once

#include <concepts>
#include <expected>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

namespace support {

/// Carried by the unwinding of a panic; caught only at a thread's boundary or the process entry.
struct Panic {
    std::string message;
};

/// Reports `thread '<name>' panicked at <file>:<line>:<column>:` and the message, then unwinds.
[[noreturn]] void panic(std::string message,
                        std::source_location where = std::source_location::current());

/// Reports the exception in flight that is not a panic (a fault of the program) like a panic.
/// Call it only inside a catch block.
void report_foreign_exception() noexcept;

/// Whether the calling thread is the process's main thread.
bool is_main_thread() noexcept;

/// Name of the calling thread as panic reports show it.
std::string_view current_thread_name();

/// Names the calling thread for panic reports (and for the system, cut to 15 bytes).
void set_current_thread_name(std::string_view name);

template <typename E>
concept Describable = requires(E const& e) {
    { describe(e) } -> std::convertible_to<std::string>;
};

/// The value of `result`, or a panic "called `Result::unwrap()` on an `Err` value: " + the error.
template <typename T, Describable E>
T unwrap(std::expected<T, E>&& result, std::source_location where) {
    if (!result)
        panic("called `Result::unwrap()` on an `Err` value: " +
                  std::string(describe(result.error())),
              where);
    return std::move(*result);
}

/// Runs `body` as a process's main routine: 0 when it returns, 101 when a panic reaches here
/// (or any other exception, reported first).
template <std::invocable F>
int run_main(F&& body) noexcept {
    try {
        std::forward<F>(body)();
        return 0;
    } catch (Panic const&) {
        return 101;
    } catch (...) {
        report_foreign_exception();
        return 101;
    }
}

} // namespace support
