/*
 * Points WebView2 at a fixed runtime folder under the resource directory through an environment
 * variable.
 */
#include "shell/webview_runtime.hpp"

#include "shell/platform.hpp"
#include "support/panic.hpp"

#include <variant>

namespace shell {

void apply_webview_runtime_location(
    WebviewInstallMode const& mode,
    std::function<std::optional<std::filesystem::path>()> const& resource_dir) {
    auto const* fixed = std::get_if<FixedRuntime>(&mode);
    if (!fixed)
        return;
    auto dir = resource_dir();
    // With no resource directory, the variable stays unset rather than pointing at a relative
    // path.
    if (!dir)
        return;
    auto folder = (*dir / fixed->path).string();
    if (auto set = platform::set_environment("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", folder); !set)
        support::panic("failed to set WEBVIEW2_BROWSER_EXECUTABLE_FOLDER: " + set.error());
}

} // namespace shell
