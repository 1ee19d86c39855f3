#pragma once

#include "shell/recovery.hpp"

#include <webkit2/webkit2.h>

namespace shell::gtk {

/// Shows the application's page in `webview` when a remote page cannot be loaded or the web
/// view's process ends, and tries again as the failure allows. Lives as long as the web view;
/// `pages` must outlive it.
void watch_failures(WebKitWebView* webview, RecoveryPages const& pages);

} // namespace shell::gtk
