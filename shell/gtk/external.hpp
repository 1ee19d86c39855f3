#pragma once

#include <gtk/gtk.h>

#include <string>

namespace shell::gtk {

/// Hands `address` to the system's handler for its scheme (the user's default browser for a web
/// address), started on the display of `widget`. A failure is said in one line on the error
/// stream; the window is never touched.
void open_outside(GtkWidget* widget, std::string const& address);

} // namespace shell::gtk
