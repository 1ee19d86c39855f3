#include "shell/gtk/navigation.hpp"

#include "shell/gtk/external.hpp"
#include "shell/navigation.hpp"

#include <memory>

namespace shell::gtk {

namespace {

constexpr char const* policy_key = "shell-navigation-policy";

NavigationPolicy* policy_of(WebKitWebView* webview) {
    return static_cast<NavigationPolicy*>(g_object_get_data(G_OBJECT(webview), policy_key));
}

// Decides `action` and hands its address to the system when so decided; whether the web view
// may load it. The action names the target and how it was started: not the frame, nor the
// document.
bool carry_out(NavigationPolicy& policy, WebKitWebView* webview, WebKitNavigationAction* action,
               bool new_window) {
    char const* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string const target = raw ? raw : "";
    auto const verdict = policy.decide({
        .target = target,
        .new_window = new_window,
        .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
        .link_click = webkit_navigation_action_get_navigation_type(action) ==
                      WEBKIT_NAVIGATION_TYPE_LINK_CLICKED,
        .redirect = webkit_navigation_action_is_redirect(action) != FALSE,
    });
    if (verdict == NavigationVerdict::open_outside)
        open_outside(GTK_WIDGET(webview), target);
    return verdict == NavigationVerdict::load;
}

gboolean on_decide_policy(WebKitWebView* webview, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    auto& policy = *static_cast<NavigationPolicy*>(data);
    bool allowed = true;
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        allowed = carry_out(policy, webview,
                            webkit_navigation_policy_decision_get_navigation_action(
                                WEBKIT_NAVIGATION_POLICY_DECISION(decision)),
                            type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
        break;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        char const* address =
            webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        allowed = policy.may_show(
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

// `window.open` asks for a window here, with no decision before: the web view opens none of
// its own, whatever the policy says.
GtkWidget* on_create(WebKitWebView* webview, WebKitNavigationAction* action, gpointer data) {
    carry_out(*static_cast<NavigationPolicy*>(data), webview, action, true);
    return nullptr;
}

} // namespace

void install_navigation_policy(WebKitWebView* webview, std::string start_address) {
    auto policy = std::make_unique<NavigationPolicy>(std::move(start_address));
    auto* raw = policy.get();
    g_object_set_data_full(G_OBJECT(webview), policy_key, policy.release(),
                           [](gpointer p) { delete static_cast<NavigationPolicy*>(p); });
    g_signal_connect(webview, "decide-policy", G_CALLBACK(&on_decide_policy), raw);
    g_signal_connect(webview, "create", G_CALLBACK(&on_create), raw);
}

void load(WebKitWebView* webview, std::string const& address) {
    auto* policy = policy_of(webview);
    std::string const before = policy ? current_address(webview) : std::string();
    webkit_web_view_load_uri(webview, address.c_str());
    if (!policy)
        return;
    // The decision comes later, from the web process, with the address in the engine's
    // canonical form. The web view often reports that form at once; when it still names the
    // page being left, only the address as given counts.
    std::string canonical = current_address(webview);
    if (canonical == before)
        canonical = address;
    policy->expect_own_load(address, std::move(canonical));
}

void expect_own_load(WebKitWebView* webview, std::string const& address) {
    if (auto* policy = policy_of(webview))
        policy->expect_own_load(address, address);
}

} // namespace shell::gtk
