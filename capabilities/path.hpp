/*
 * Declares the path plug-in's compile-time manifest: its key, eight commands and the default
 * permissions, checked by a static_assert.
 */
#pragma once

#include "capabilities/manifest_data.hpp"

#include <array>
#include <string_view>

// The shell's path plug-in.
namespace tolvane::capabilities::path {

inline constexpr std::string_view key = "core:path";

inline constexpr std::array<std::string_view, 8> commands{
    "basename", "dirname",   "extname", "is_absolute",
    "join",     "normalize", "resolve", "resolve_directory",
};

// Grants every one of the eight commands, in an order unrelated to the command list.
inline constexpr std::array<std::string_view, 8> default_set{
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
    "allow-dirname",           "allow-extname", "allow-basename",  "allow-is-absolute",
};

inline constexpr ManifestData manifest{key, commands, default_set};
static_assert(is_plugin_manifest(manifest));

} // namespace tolvane::capabilities::path
