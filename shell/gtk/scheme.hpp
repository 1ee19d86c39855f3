#pragma once

namespace shell::gtk {

class GtkRuntime;

/// Serves the local origin from the application's assets, never from the file system.
void register_local_scheme(GtkRuntime& runtime);

} // namespace shell::gtk
