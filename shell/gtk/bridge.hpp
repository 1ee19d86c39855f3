#pragma once

#include "shell/invoke.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace shell::gtk {

class NativeWindow;

/// What the script bridge of one web view needs from its window and the application.
struct BridgeTarget {
    NativeWindow* window;
    std::string webview_label;
    std::string invoke_key;
    std::function<void(InvokeRequest, std::function<void(InvokeResult)>)> invoke;
};

/// Gives every frame of the web view the script bridge and routes its calls to `target.invoke`.
void install_bridge(WebKitUserContentManager* content, BridgeTarget target);

/// Stops routing the web view's calls, before the window that `target.window` names goes away.
void uninstall_bridge(WebKitUserContentManager* content);

} // namespace shell::gtk
