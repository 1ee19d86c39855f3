/*
 * Declares the menu plug-in's permission manifest at compile time. Its key, the commands it
 * answers and the permissions granted by default are bundled into one ManifestData, which a
 * static_assert checks while compiling.
 */
#pragma once

#include "capabilities/manifest_data.hpp"

#include <array>
#include <string_view>

// The shell's menu plug-in.
namespace tolvane::capabilities::menu {

inline constexpr std::string_view key = "core:menu";

// Kept in alphabetical order. Each name here has an allow- entry below, spelled with hyphens in
// place of underscores.
inline constexpr std::array<std::string_view, 22> commands{
    "append",
    "create_default",
    "get",
    "insert",
    "is_checked",
    "is_enabled",
    "items",
    "new",
    "popup",
    "prepend",
    "remove",
    "remove_at",
    "set_accelerator",
    "set_as_app_menu",
    "set_as_help_menu_for_nsapp",
    "set_as_window_menu",
    "set_as_windows_menu_for_nsapp",
    "set_checked",
    "set_enabled",
    "set_icon",
    "set_text",
    "text",
};

// All 22 commands are granted by default, listed in a different order from the command list.
inline constexpr std::array<std::string_view, 22> default_set{
    "allow-new",
    "allow-append",
    "allow-prepend",
    "allow-insert",
    "allow-remove",
    "allow-remove-at",
    "allow-items",
    "allow-get",
    "allow-popup",
    "allow-create-default",
    "allow-set-as-app-menu",
    "allow-set-as-window-menu",
    "allow-text",
    "allow-set-text",
    "allow-is-enabled",
    "allow-set-enabled",
    "allow-set-accelerator",
    "allow-set-as-windows-menu-for-nsapp",
    "allow-set-as-help-menu-for-nsapp",
    "allow-is-checked",
    "allow-set-checked",
    "allow-set-icon",
};

inline constexpr ManifestData manifest{key, commands, default_set};
// A manifest that fails the check stops the build, so it never reaches the running program.
static_assert(is_plugin_manifest(manifest));

} // namespace tolvane::capabilities::menu
