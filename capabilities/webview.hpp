/*
 * Declares the web-view plug-in's compile-time manifest: its key, eighteen commands and a
 * four-entry default permission set, checked by a static_assert.
 */
#pragma once

#include "capabilities/manifest_data.hpp"

#include <array>
#include <string_view>

// The web-view plug-in's manifest. It names "internal_toggle_devtools", which the shell's
// web-view plug-in does not answer.
namespace tolvane::capabilities::webview {

inline constexpr std::string_view key = "core:webview";

inline constexpr std::array<std::string_view, 18> commands{
    "clear_all_browsing_data",
    "create_webview",
    "create_webview_window",
    "get_all_webviews",
    "internal_toggle_devtools",
    "print",
    "reparent",
    "set_webview_auto_resize",
    "set_webview_background_color",
    "set_webview_focus",
    "set_webview_position",
    "set_webview_size",
    "set_webview_zoom",
    "webview_close",
    "webview_hide",
    "webview_position",
    "webview_show",
    "webview_size",
};

// Only four of the eighteen commands are granted by default. Creating, closing, moving, resizing
// or reparenting a web view needs a permission outside this set.
inline constexpr std::array<std::string_view, 4> default_set{
    "allow-get-all-webviews",
    "allow-webview-position",
    "allow-webview-size",
    "allow-internal-toggle-devtools",
};

inline constexpr ManifestData manifest{key, commands, default_set};
static_assert(is_plugin_manifest(manifest));

} // namespace tolvane::capabilities::webview
