#include "shell/gtk/navigation.hpp"

#include "shell/navigation.hpp"

#include <memory>

namespace shell::gtk {

namespace {

constexpr char const* guard_key = "shell-local-navigation-guard";

LocalNavigationGuard* guard_of(WebKitWebView* webview) {
    return static_cast<LocalNavigationGuard*>(g_object_get_data(G_OBJECT(webview), guard_key));
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    auto& guard = *static_cast<LocalNavigationGuard*>(data);
    bool allowed = true;
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        // The action names the target only: not the frame, nor the document that started it.
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        char const* target =
            webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        allowed = guard.may_navigate(target ? target : "");
        break;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        char const* address =
            webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        allowed = guard.may_show(
            address ? address : "",
            webkit_response_policy_decision_is_main_frame_main_resource(response) ? Frame::top
                                                                                  : Frame::sub);
        break;
    }
    default:
        break;
    }
    if (allowed)
        return FALSE; // the engine's own handling goes on
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

std::string current_address(WebKitWebView* webview) {
    char const* address = webkit_web_view_get_uri(webview);
    return address ? address : "";
}

} // namespace

void install_navigation_guard(WebKitWebView* webview) {
    auto guard = std::make_unique<LocalNavigationGuard>();
    auto* raw = guard.get();
    g_object_set_data_full(G_OBJECT(webview), guard_key, guard.release(),
                           [](gpointer p) { delete static_cast<LocalNavigationGuard*>(p); });
    g_signal_connect(webview, "decide-policy", G_CALLBACK(&on_decide_policy), raw);
}

void load(WebKitWebView* webview, std::string const& address) {
    auto* guard = guard_of(webview);
    std::string const before = guard ? current_address(webview) : std::string();
    webkit_web_view_load_uri(webview, address.c_str());
    if (!guard)
        return;
    // The decision comes later, from the web process, with the address in the engine's
    // canonical form. The web view often reports that form at once; when it still names the
    // page being left, only the address as given counts.
    std::string canonical = current_address(webview);
    if (canonical == before)
        canonical = address;
    guard->expect_own_load(address, std::move(canonical));
}

void expect_own_load(WebKitWebView* webview, std::string const& address) {
    if (auto* guard = guard_of(webview))
        guard->expect_own_load(address, address);
}

} // namespace shell::gtk
