#include "shell/gtk/external.hpp"

#include "shell/glib.hpp"

#include <gio/gio.h>

#include <cstdio>

namespace shell::gtk {

namespace {

void on_launched(GObject*, GAsyncResult* result, gpointer) {
    GError* raw = nullptr;
    if (g_app_info_launch_default_for_uri_finish(result, &raw))
        return;
    GOwnedError error(raw);
    // GLib's message names the kind of address that found no handler, not the address itself.
    std::fprintf(stderr, "warning: cannot open an address outside the window: %s\n",
                 error->message);
    std::fflush(stderr);
}

} // namespace

void open_outside(GtkWidget* widget, std::string const& address) {
    // The display's launch context tells the started program which display to open on, and
    // lets it take the focus with its start-up notification.
    GOwned<GdkAppLaunchContext> context(
        gdk_display_get_app_launch_context(gtk_widget_get_display(widget)));
    g_app_info_launch_default_for_uri_async(address.c_str(), G_APP_LAUNCH_CONTEXT(context.get()),
                                            nullptr, &on_launched, nullptr);
}

} // namespace shell::gtk
