/*
 * Holds the constant manifest of the app plug-in: its key, its fifteen command names and a default
 * set of eight allow permissions. The static_assert makes the build fail unless these keep the
 * plug-in invariants.
 */
#pragma once

#include "capabilities/manifest_data.hpp"

#include <array>
#include <string_view>

// The shell's app plug-in.
namespace tolvane::capabilities::app {

inline constexpr std::string_view key = "core:app";

// Must stay in ascending byte order, or is_plugin_manifest fails.
inline constexpr std::array<std::string_view, 15> commands{
    "app_hide",
    "app_show",
    "bundle_type",
    "default_window_icon",
    "fetch_data_store_identifiers",
    "identifier",
    "name",
    "register_listener",
    "remove_data_store",
    "remove_listener",
    "set_app_theme",
    "set_dock_visibility",
    "shell_version",
    "supports_multiple_windows",
    "version",
};

// Each entry follows the naming rule, for example "allow-bundle-type" for bundle_type. Seven
// commands, app_hide among them, get no entry here.
inline constexpr std::array<std::string_view, 8> default_set{
    "allow-version",         "allow-name",
    "allow-shell-version",   "allow-identifier",
    "allow-bundle-type",     "allow-register-listener",
    "allow-remove-listener", "allow-supports-multiple-windows",
};

inline constexpr ManifestData manifest{key, commands, default_set};
static_assert(is_plugin_manifest(manifest));

} // namespace tolvane::capabilities::app
