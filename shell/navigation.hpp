#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace shell {

/// The frame a document is about to be shown in.
enum class Frame { top, sub };

/// Decides, for one web view, which navigations may enter the local scheme.
///
/// The engine never says which document started a navigation, only where it goes. So the guard
/// keeps a conservative account: once any document that is not on the local origin may be in
/// the web view, only the shell's own loads (`expect_own_load`) enter the local scheme, in the
/// top frame alone. That lasts for the web view's life: a document can outlive the navigation
/// that replaces it, and the engine does not say reliably when it is gone.
class LocalNavigationGuard {
public:
    /// The shell itself is about to load `address` in the top frame; the engine may name it in
    /// its own canonical form `canonical`.
    void expect_own_load(std::string address, std::string canonical);
    /// Whether a navigation to `target`, in any frame, may start.
    bool may_navigate(std::string_view target);
    /// Whether a document from `address` may be shown in `frame` (after its navigation started).
    bool may_show(std::string_view address, Frame frame) const;

private:
    bool m_mixed = false;
    std::optional<std::pair<std::string, std::string>> m_own_load;
};

/// A navigation as the engine asks about it: where it goes and what started it. The engine does
/// not say which frame or document started it.
struct NavigationAction {
    std::string_view target;
    /// The page asks for a window of its own (a link's target, `window.open`).
    bool new_window = false;
    /// The engine counts it as the user's doing (a click, a key).
    bool user_gesture = false;
    /// The engine counts it as a click on a link.
    bool link_click = false;
    /// A redirect of a navigation already under way, by the server or the page.
    bool redirect = false;
};

/// What becomes of a navigation.
enum class NavigationVerdict {
    /// The web view loads the target.
    load,
    /// Nothing loads and nothing opens: the page stays as it is.
    refuse,
    /// The system's handler for the address (the default browser, the mail program) gets it; the
    /// page stays as it is.
    open_outside,
};

/// Decides every navigation in one web view: what it loads, what the system's handlers get in
/// its place, and which documents enter the local scheme (`LocalNavigationGuard`).
///
/// The web view opens no window of its own. A user's click on a link to a web address outside
/// the site, or one asking for a new window, hands the address to the default browser; so does
/// a click on a `mailto:` link to the mail program. Without the user's click, nothing leaves
/// the web view. A redirect is never a click, whatever started it, so that sign-in flows
/// through other hosts stay in the window.
class NavigationPolicy {
public:
    /// For a web view that starts at `start_address`, whose host names the site.
    explicit NavigationPolicy(std::string start_address);

    /// As `LocalNavigationGuard::expect_own_load`.
    void expect_own_load(std::string address, std::string canonical);
    NavigationVerdict decide(NavigationAction const& action);
    /// As `LocalNavigationGuard::may_show`.
    bool may_show(std::string_view address, Frame frame) const;

private:
    std::string m_start_address;
    LocalNavigationGuard m_guard;
};

/// Whether `address` is on the shell's local scheme, whatever its host or form.
bool on_local_scheme(std::string_view address);

/// Whether the web view may load a document from `address` at all, by its scheme: http, https,
/// the local scheme (whose own rule decides further), `about:blank`, `about:srcdoc`, and the
/// `data:` and `blob:` addresses of documents that pages make.
bool loadable_scheme(std::string_view address);

/// Whether the web address `target` lies outside the site of `start_address`: the start
/// address's host and every host under it, on any port and either scheme. The local origin is
/// the site's own; an address without a host, or one that does not parse, lies outside.
bool outside_site(std::string_view target, std::string_view start_address);

} // namespace shell
