#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// What the shell shows when the web view cannot show a page: a small page of its own in place
// of the engine's line of text, and the rule that keeps a crashing page from reloading forever.
namespace shell {

/// Why a page of a remote site could not be loaded.
enum class LoadFailure { NoNetwork, HostNotFound, ServerUnreachable, SecureConnection, Other };

/// The page shown in place of one from `host` that could not be loaded; its button reloads it.
std::string load_failure_page(LoadFailure failure, std::string_view host);

/// The page shown when the web view's process has ended again soon after a reload.
std::string crash_page();

/// What to do when the web view's process has ended.
enum class AfterCrash { Reload, ShowError };

/// Reloads after a crash, unless the previous crash was a short time ago: then a page that
/// crashes the web view as it loads shows an error page instead of reloading in a loop.
class CrashPolicy {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration short_time = std::chrono::seconds(30);

    AfterCrash on_crash(Clock::time_point now);

private:
    std::optional<Clock::time_point> m_last;
};

} // namespace shell
