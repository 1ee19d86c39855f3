#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// What the shell shows when the web view cannot show a page: a small page in place of the
// engine's line of text, a bar over a page whose process does not answer, and the rules that
// decide when to try again. The words and the look are the application's; the rules are the
// shell's.
namespace shell {

/// Why a page of a remote site could not be loaded.
enum class LoadFailure { NoNetwork, HostNotFound, ServerUnreachable, SecureConnection, Other };

/// How the shell tries a failed load again by itself.
enum class Retry {
    /// On every change of the network, until a load succeeds.
    OnNetworkChange,
    /// After the waits of a `RetrySchedule`.
    AfterDelay,
    /// Only when the user asks.
    Never,
};

/// How a load that failed for `failure` is tried again.
Retry retry_for(LoadFailure failure);

/// The growing waits between automatic attempts at a server that does not answer.
class RetrySchedule {
public:
    static constexpr std::chrono::seconds first = std::chrono::seconds(5);
    static constexpr std::chrono::seconds longest = std::chrono::minutes(2);

    /// The wait before the next attempt: `first`, then twice the one before, up to `longest`.
    std::chrono::seconds next();
    /// Starts again from `first`, once a load has succeeded.
    void reset() noexcept { m_next = first; }

private:
    std::chrono::seconds m_next = first;
};

/// The words of one page: whole sentences, each of which may hold `{host}`.
struct PageText {
    std::string title;
    std::string message;
    std::string button;
};

/// The words of the bar over a page whose process does not answer.
struct BarText {
    std::string message;
    std::string wait;
    std::string reload;
};

/// What the application gives the shell for the pages and the bar it shows in place of a page.
struct RecoveryPages {
    /// An HTML page holding `{title}`, `{message}`, `{note}` and `{button}`: the first three are
    /// filled with text, `{note}` left empty where nothing will happen by itself, and `{button}`
    /// with a button element, labelled by the page's button text, that loads the address again.
    std::string page;
    PageText no_network;
    PageText host_not_found;
    PageText server_unreachable;
    PageText secure_connection;
    PageText other;
    /// For a page whose web process ended again soon after a reload.
    PageText crash;
    /// The note of a failure that is tried again when the network changes.
    std::string note_on_network_change;
    /// The note of a failure that is tried again after a wait, which `{seconds}` gives.
    std::string note_after_delay;
    BarText unresponsive;

    /// The shell's own set, for an application that gives none: no words in any language, only
    /// the host that failed and the symbols ↻ (reload) and ✕ (dismiss), on a bare page.
    static RecoveryPages wordless();
};

/// The page shown in place of one from `host` that could not be loaded for `failure`; when it
/// is tried again after a wait, `retry_in` is that wait.
std::string load_failure_page(RecoveryPages const& pages, LoadFailure failure,
                              std::string_view host, std::chrono::seconds retry_in = {});

/// The page shown when the web view's process has ended again soon after a reload.
std::string crash_page(RecoveryPages const& pages);

/// What to do when the web view's process has ended.
enum class AfterCrash { Reload, ShowError };

/// Reloads after a crash, unless the previous crash was a short time ago: then a page that
/// crashes the web view as it loads shows an error page instead of reloading in a loop. A
/// reload the user asks for starts afresh.
class CrashPolicy {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration short_time = std::chrono::seconds(30);

    AfterCrash on_crash(Clock::time_point now);
    void on_user_reload() noexcept { m_last.reset(); }

private:
    std::optional<Clock::time_point> m_last;
};

} // namespace shell
