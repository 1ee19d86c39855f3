/*
 * Declares the resources plug-in's compile-time manifest, with its one command, close, granted by
 * default and checked while compiling.
 */
#pragma once

#include "capabilities/manifest_data.hpp"

#include <array>
#include <string_view>

// The shell's resources plug-in.
namespace tolvane::capabilities::resources {

inline constexpr std::string_view key = "core:resources";

inline constexpr std::array<std::string_view, 1> commands{
    "close",
};

// The single permission covers the only command.
inline constexpr std::array<std::string_view, 1> default_set{
    "allow-close",
};

inline constexpr ManifestData manifest{key, commands, default_set};
static_assert(is_plugin_manifest(manifest));

} // namespace tolvane::capabilities::resources
