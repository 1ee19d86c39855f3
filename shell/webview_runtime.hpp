#pragma once

#include "shell/config.hpp"

#include <filesystem>
#include <functional>
#include <optional>

namespace shell {

/// Sets WEBVIEW2_BROWSER_EXECUTABLE_FOLDER for a fixed runtime folder relative to the
/// resource directory; only that mode asks `resource_dir` for it, and an unknown one leaves
/// the variable alone.
void apply_webview_runtime_location(
    WebviewInstallMode const& mode,
    std::function<std::optional<std::filesystem::path>()> const& resource_dir);

} // namespace shell
