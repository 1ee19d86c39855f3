// Finding the shell's web view in a window from outside the shell, for harnesses that watch it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tolvane::test {

/// The web view a top-level window of the shell holds, under whatever holds it beside the
/// shell's own widgets, or null.
inline WebKitWebView* web_view_of(GtkWidget* window) {
    GtkWidget* child = GTK_IS_BIN(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
    while (child && !WEBKIT_IS_WEB_VIEW(child) && GTK_IS_BIN(child))
        child = gtk_bin_get_child(GTK_BIN(child));
    return child && WEBKIT_IS_WEB_VIEW(child) ? WEBKIT_WEB_VIEW(child) : nullptr;
}

} // namespace tolvane::test
