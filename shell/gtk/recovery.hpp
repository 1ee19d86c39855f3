#pragma once

#include "shell/recovery.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace shell::gtk {

/// Shows the application's page in `webview` when a remote page cannot be loaded or the web
/// view's process ends, tries again as the failure allows, and puts a bar over the page while
/// its process does not answer. Returns the widget for the window: the web view under its bar.
/// Lives as long as the web view; `pages` must outlive it.
GtkWidget* watch_failures(WebKitWebView* webview, RecoveryPages const& pages);

} // namespace shell::gtk
