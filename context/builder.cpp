#include "context/context.hpp"

#include "capabilities/grant.hpp"
#include "capabilities/manifests.hpp"
#include "context/asset_source.hpp"
#include "context/build_settings.hpp"
#include "context/icon.hpp"
#include "support/panic.hpp"
#include "support/semver.hpp"

#include <memory>
#include <string>
#include <utility>

namespace tolvane {

namespace {

constexpr std::string_view product_name = "Tolvane";
constexpr std::string_view identifier = "com.tolvane.app";

// The window "main": the shell's defaults but for its address, title, size and centring.
shell::WindowConfig main_window(std::string label, shell::Url url, std::string title) {
    shell::WindowConfig window;
    window.label = std::move(label);
    window.url = shell::ExternalAddress{std::move(url)};
    window.title = std::move(title);
    window.center = true;
    window.width = 1280.0;
    window.height = 800.0;
    window.minWidth = 380.0;
    window.minHeight = 600.0;
    return window;
}

} // namespace

ContextInputs shipped_inputs() noexcept {
    return ContextInputs{
        .window_url = build_settings::window_url,
        .dev_url = "http://localhost:3000/",
        .version = build_settings::version,
        .window_pattern = "main",
    };
}

shell::Context build_context(EmbeddedAssets assets, ContextInputs const& inputs,
                             std::source_location where) {
    // The parts are made one after another, in the order the context lists them: the
    // configuration (its texts, the window, the build and bundle settings), the asset source,
    // the package information, the permission tables. Each is a local of its own, so that a
    // panic in any step releases the parts made before it, the most recent first.
    std::string product(product_name);
    std::string version(inputs.version);
    std::string id(identifier);
    std::vector<shell::WindowConfig> windows;
    windows.reserve(1);
    std::string label = "main";
    auto window_url = support::unwrap(shell::Url::parse(inputs.window_url), where);
    std::string title(product_name);
    windows.push_back(main_window(std::move(label), std::move(window_url), std::move(title)));

    auto dev_server_url = support::unwrap(shell::Url::parse(inputs.dev_url), where);
    std::filesystem::path frontend_folder("../dist");
    std::vector<std::string> icons{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                   "icons/icon.icns", "icons/icon.ico"};
    auto linux_packaging = shell::default_linux_packaging();
    auto mac_packaging = shell::default_mac_packaging();
    auto ios_packaging = shell::default_ios_packaging();

    shell::Config config{
        .product_name = std::move(product),
        .version = std::move(version),
        .identifier = std::move(id),
        .app = {.windows = std::move(windows), .security = {}},
        .build = {.dev_server_url = std::move(dev_server_url),
                  .frontend_folder = std::move(frontend_folder)},
        .bundle =
            {
                .icons = std::move(icons),
                .windows_packaging = {.webview_install_mode =
                                          shell::DownloadedRuntime{.silent = true}},
                .linux_packaging = linux_packaging,
                .mac_packaging = mac_packaging,
                .ios_packaging = ios_packaging,
            },
        .plugins = {},
    };

    std::unique_ptr<shell::Assets> asset_source = std::make_unique<AssetSource>(assets);

    // The parser's input is a text of its own, kept until the context is written.
    std::string package_name(product_name);
    std::string version_input(inputs.version);
    shell::PackageInfo package{
        .name = std::move(package_name),
        .version = support::unwrap(support::semver::parse(version_input), where),
        .authors = "you",
        .description = "A web shell",
        .internal_name = "app",
    };

    auto manifests = build_manifests();
    auto authority = build_authority(std::move(manifests), inputs.window_pattern, where);

    return shell::Context{
        .config = std::move(config),
        .package_info = std::move(package),
        .default_window_icon = window_icon(),
        .runtime_authority = std::move(authority),
        .assets = std::move(asset_source),
    };
}

} // namespace tolvane
