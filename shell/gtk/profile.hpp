#pragma once

#include "shell/glib.hpp"

#include <webkit2/webkit2.h>

#include <string>

namespace shell::gtk {

/// The web context over the application's persistent profile (cookies, storage, cache), kept in
/// the user's data and cache folders under `identifier`. Prepared for this run first: the
/// folders are created and checked, and a cookie store that is no database is set aside. When
/// the profile cannot be written, the context keeps everything in memory; each such finding is
/// one line on the error stream.
GOwned<WebKitWebContext> create_profile_context(std::string const& identifier);

} // namespace shell::gtk
