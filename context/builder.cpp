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

shell::WindowConfig main_window(shell::Url url) {
    shell::WindowConfig window;
    window.label = "main";
    window.url = shell::ExternalUrl{std::move(url)};
    window.title = std::string(product_name);
    window.center = true;
    window.width = 1280.0;
    window.height = 800.0;
    window.minWidth = 380.0;
    window.minHeight = 600.0;
    return window;
}

shell::BundleConfig bundle() {
    shell::BundleConfig bundle;
    bundle.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                   "icons/icon.icns", "icons/icon.ico"};
    bundle.windows.webviewInstallMode = shell::DownloadBootstrapper{.silent = true};
    bundle.linuxDesktop = shell::default_linux_config();
    bundle.macOS = shell::default_macos_config();
    bundle.iOS = shell::default_ios_config();
    return bundle;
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
    shell::Config config;
    config.productName = std::string(product_name);
    config.version = std::string(inputs.version);
    config.identifier = std::string(identifier);

    config.app.windows.push_back(
        main_window(support::unwrap(shell::Url::parse(inputs.window_url), where)));

    config.build.devUrl = support::unwrap(shell::Url::parse(inputs.dev_url), where);
    config.build.frontendDist = shell::FrontendFolder{"../dist"};
    config.bundle = bundle();

    std::unique_ptr<shell::Assets> asset_source = std::make_unique<AssetSource>(std::move(assets));

    shell::PackageInfo package{
        .name = std::string(product_name),
        .version = support::unwrap(support::semver::parse(inputs.version), where),
        .authors = "you",
        .description = "A web shell",
        .crate_name = "app",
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
