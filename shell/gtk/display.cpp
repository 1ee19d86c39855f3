#include "shell/gtk/display.hpp"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <unistd.h>

#include <cstdio>

namespace shell::gtk {

namespace {

#ifdef GDK_WINDOWING_X11
// Xlib calls this once the connection has failed, and ends the process itself if it returns.
// Nothing may unwind through Xlib and GLib, so the process ends here.
int on_x_io_error(Display* display) {
    char const* name = display ? DisplayString(display) : nullptr;
    std::fprintf(stderr, "error: lost the connection to the display %s\n",
                 name && *name ? name : "(unknown)");
    std::fflush(stderr);
    _exit(101);
}
#endif

} // namespace

void exit_when_display_lost() {
#ifdef GDK_WINDOWING_X11
    // GDK's own handler ends the process with code 1 and says nothing.
    if (GDK_IS_X11_DISPLAY(gdk_display_get_default()))
        XSetIOErrorHandler(&on_x_io_error);
#endif
}

} // namespace shell::gtk
