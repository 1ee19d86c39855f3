#include "shell/gtk/bridge.hpp"

namespace shell::gtk {

void install_bridge(WebKitUserContentManager*, BridgeTarget) {}

} // namespace shell::gtk
