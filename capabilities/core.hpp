#pragma once

#include "capabilities/manifest_data.hpp"

#include <array>
#include <string_view>

// The umbrella manifest: no commands of its own; its default set names the default sets of
// the nine core plug-ins, in an order of its own.
namespace tolvane::capabilities::core {

inline constexpr std::string_view key = "core";

inline constexpr std::array<std::string_view, 0> commands{};

inline constexpr std::array<std::string_view, 9> default_set{
    "core:path:default",      "core:event:default", "core:window:default",
    "core:webview:default",   "core:app:default",   "core:image:default",
    "core:resources:default", "core:menu:default",  "core:tray:default",
};

inline constexpr ManifestData manifest{key, commands, default_set};

} // namespace tolvane::capabilities::core
