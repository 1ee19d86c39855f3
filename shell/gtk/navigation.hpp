#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace shell::gtk {

/// Carries every navigation the web view's pages start to the portable `NavigationPolicy` for a
/// web view that starts at `start_address`, and does what it decides: the engine loads, nothing
/// happens, or the system's handler gets the address. Its rule for the local scheme is a second
/// wall behind the scheme's registration as local.
void install_navigation_policy(WebKitWebView* webview, std::string start_address);

/// Loads `address` in the web view's top frame as the shell's own navigation.
void load(WebKitWebView* webview, std::string const& address);

/// Counts the next top-frame navigation to `address` as the shell's own, for the loads the shell
/// starts by other calls than `load` (a reload, a page of its own standing in for an address).
void expect_own_load(WebKitWebView* webview, std::string const& address);

} // namespace shell::gtk
