#pragma once

namespace shell::gtk {

/// Makes a lost connection to the display end the process with code 101 and one line on the
/// error stream, as other fatal failures of the platform do. Call it after GTK has opened it.
void exit_when_display_lost();

} // namespace shell::gtk
