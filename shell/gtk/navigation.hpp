#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace shell::gtk {

/// Holds the web view's navigations into the local scheme to the rule of the portable
/// `LocalNavigationGuard`, a second wall behind the scheme's registration as local.
void install_navigation_guard(WebKitWebView* webview);

/// Loads `address` in the web view's top frame as the shell's own navigation.
void load(WebKitWebView* webview, std::string const& address);

/// Counts the next top-frame navigation to `address` as the shell's own, for the loads the shell
/// starts by other calls than `load` (a reload, a page of its own standing in for an address).
void expect_own_load(WebKitWebView* webview, std::string const& address);

} // namespace shell::gtk
