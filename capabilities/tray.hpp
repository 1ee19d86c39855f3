/*
 * Declares the tray plug-in's compile-time manifest. Its key, twelve commands and the permissions
 * granted by default are combined in one ManifestData and checked by a static_assert.
 */
#pragma once

#include "capabilities/manifest_data.hpp"

#include <array>
#include <string_view>

// A tray plug-in; the program registers none, but its default commands are granted.
namespace tolvane::capabilities::tray {

inline constexpr std::string_view key = "core:tray";

inline constexpr std::array<std::string_view, 12> commands{
    "get_by_id",
    "new",
    "remove_by_id",
    "set_icon",
    "set_icon_as_template",
    "set_icon_with_as_template",
    "set_menu",
    "set_show_menu_on_left_click",
    "set_temp_dir_path",
    "set_title",
    "set_tooltip",
    "set_visible",
};

// Each of the twelve commands has its allow- entry here, so the default set grants the whole
// plug-in.
inline constexpr std::array<std::string_view, 12> default_set{
    "allow-new",
    "allow-get-by-id",
    "allow-remove-by-id",
    "allow-set-icon",
    "allow-set-menu",
    "allow-set-tooltip",
    "allow-set-title",
    "allow-set-visible",
    "allow-set-temp-dir-path",
    "allow-set-icon-as-template",
    "allow-set-icon-with-as-template",
    "allow-set-show-menu-on-left-click",
};

inline constexpr ManifestData manifest{key, commands, default_set};
// Checked at compile time, so a malformed manifest stops the build.
static_assert(is_plugin_manifest(manifest));

} // namespace tolvane::capabilities::tray
