/*
 * Holds the constant manifest of the image plug-in, whose default set allows all five of its
 * commands. The static_assert holds it to the plug-in invariants.
 */
#pragma once

#include "capabilities/manifest_data.hpp"

#include <array>
#include <string_view>

// The shell's image plug-in.
namespace tolvane::capabilities::image {

inline constexpr std::string_view key = "core:image";

inline constexpr std::array<std::string_view, 5> commands{
    "from_bytes", "from_path", "new", "rgba", "size",
};

// Stored order, not sorted; for example "allow-from-bytes" names from_bytes.
inline constexpr std::array<std::string_view, 5> default_set{
    "allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size",
};

inline constexpr ManifestData manifest{key, commands, default_set};
static_assert(is_plugin_manifest(manifest));

} // namespace tolvane::capabilities::image
