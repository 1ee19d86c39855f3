#pragma once

#include "capabilities/manifest_data.hpp"

#include <array>
#include <string_view>

// A logging plug-in; the program registers none and grants none of its commands.
namespace tolvane::capabilities::log {

inline constexpr std::string_view key = "log";

inline constexpr std::array<std::string_view, 1> commands{
    "log",
};

inline constexpr std::array<std::string_view, 1> default_set{
    "allow-log",
};

inline constexpr ManifestData manifest{key, commands, default_set};
static_assert(is_plugin_manifest(manifest));

} // namespace tolvane::capabilities::log
