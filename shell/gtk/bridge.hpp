#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

class GtkBackend;
class NativeWindow;

/// Gives every frame of the web view the script bridge and hands its messages to the shell as
/// coming from `window`.
void install_bridge(WebKitUserContentManager* content, GtkBackend& backend, NativeWindow& window);

/// Stops handing the web view's messages on, before `window` goes away.
void uninstall_bridge(WebKitUserContentManager* content);

} // namespace shell::gtk
