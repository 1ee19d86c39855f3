/*
 * Holds the constant manifest of the event plug-in: four commands, each allowed by its default
 * set. The static_assert checks the plug-in invariants at compile time.
 */
#pragma once

#include "capabilities/manifest_data.hpp"

#include <array>
#include <string_view>

// The shell's event plug-in.
namespace tolvane::capabilities::event {

inline constexpr std::string_view key = "core:event";

inline constexpr std::array<std::string_view, 4> commands{
    "emit",
    "emit_to",
    "listen",
    "unlisten",
};

// Kept in stored order, which differs from the sorted command list.
inline constexpr std::array<std::string_view, 4> default_set{
    "allow-listen",
    "allow-unlisten",
    "allow-emit",
    "allow-emit-to",
};

inline constexpr ManifestData manifest{key, commands, default_set};
static_assert(is_plugin_manifest(manifest));

} // namespace tolvane::capabilities::event
