#pragma once

namespace shell::gtk {

class GtkBackend;

/// Hands requests on the local scheme to the shell and its answers back to the web view.
void register_local_scheme(GtkBackend& backend);

} // namespace shell::gtk
