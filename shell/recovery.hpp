#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// What the shell shows when the web view cannot show a page: a small page in place of the
// engine's line of text, and the rule that keeps a crashing page from reloading forever. The
// words and the look are the application's; the rules are the shell's.
namespace shell {

/// Why a page of a remote site could not be loaded.
enum class LoadFailure { NoNetwork, HostNotFound, ServerUnreachable, SecureConnection, Other };

/// The words of one page: whole sentences, each of which may hold `{host}`.
struct PageText {
    std::string title;
    std::string message;
    std::string button;
};

/// What the application gives the shell for the pages it shows in place of a page.
struct RecoveryPages {
    /// An HTML page holding `{title}`, `{message}`, `{note}` and `{button}`: the first three are
    /// filled with text (`{note}` with nothing on the crash page), and `{button}` with a button
    /// element, labelled by the page's button text, that loads the address again.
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

    /// The shell's own set, for an application that gives none: no words in any language, only
    /// the host that failed and the symbol ↻ (reload), on a bare page.
    static RecoveryPages wordless();
};

/// The page shown in place of one from `host` that could not be loaded for `failure`.
std::string load_failure_page(RecoveryPages const& pages, LoadFailure failure,
                              std::string_view host);

/// The page shown when the web view's process has ended again soon after a reload.
std::string crash_page(RecoveryPages const& pages);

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
