#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

/// Saves the downloads of every web view of `context` only where the user chooses, in the
/// system's save dialog, one dialog at a time.
void save_downloads_where_the_user_chooses(WebKitWebContext* context);

} // namespace shell::gtk
