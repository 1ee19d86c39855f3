#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

/// Answers every permission request of the web view's pages by the shell's own table, without
/// asking the user.
void answer_permission_requests(WebKitWebView* webview);

} // namespace shell::gtk
