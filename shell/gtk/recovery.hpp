#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

/// Shows the shell's own page in `webview` when a remote page cannot be loaded or the web view's
/// process ends, and tries again when the network comes back. Lives as long as the web view.
void watch_failures(WebKitWebView* webview);

} // namespace shell::gtk
