/*
 * Keeps a per-thread name for reports and builds each report in one string before writing it to
 * stderr. panic then throws Panic for run_main to catch. report_foreign_exception rethrows the
 * exception already in flight to learn its text, so it must run inside a catch block.
 */
#include "support/panic.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace support {

namespace {

// The main thread is "main" before anything names it, as every other thread is unnamed.
thread_local std::string t_name;
thread_local bool t_named = false;

} // namespace

// On Linux the main thread's id equals the process id, so this holds on that thread alone.
bool is_main_thread() noexcept { return static_cast<pid_t>(gettid()) == getpid(); }

std::string_view current_thread_name() {
    if (t_named)
        return t_name;
    return is_main_thread() ? "main" : "<unnamed>";
}

void set_current_thread_name(std::string_view name) {
    t_name.assign(name);
    t_named = true;
    // The system takes at most 15 bytes plus the terminator, so longer names are cut for it while
    // reports keep the full name.
    std::string system_name(name.substr(0, 15));
    pthread_setname_np(pthread_self(), system_name.c_str());
}

void panic(std::string message, std::source_location where) {
    std::string report = "thread '";
    report += current_thread_name();
    report += "' panicked at ";
    report += where.file_name();
    report += ':' + std::to_string(where.line()) + ':' + std::to_string(where.column()) + ":\n";
    report += message;
    report += '\n';
    // One write, so that reports of two threads never interleave mid-line.
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
    throw Panic{std::move(message)};
}

void report_foreign_exception() noexcept {
    std::string report = "thread '";
    report += current_thread_name();
    report += "' ended by an exception that is not a panic: ";
    try {
        throw;
    } catch (std::exception const& failure) {
        report += failure.what();
    } catch (...) {
        report += "of unknown type";
    }
    report += '\n';
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
}

} // namespace support
