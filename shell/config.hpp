#pragma once

#include "shell/url.hpp"
#include "shell/window_config.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace shell {

// Each record holds the settings an application gives a value or the shell reads; a setting
// nobody sets or reads has no field.

/// The content-security policies the shell's pages get; none when absent.
struct SecuritySettings {
    /// For the pages served on the local origin.
    std::optional<std::string> local_page_policy;
    /// For the pages of the development server, in a development build.
    std::optional<std::string> dev_server_page_policy;
};

/// The windows and the security settings.
struct AppSettings {
    /// The windows the shell knows, in the order it creates them.
    std::vector<WindowConfig> windows;
    SecuritySettings security;
};

/// Where the application's front end comes from.
struct BuildSettings {
    /// Where a development build loads its pages from.
    std::optional<Url> dev_server_url;
    /// The folder that holds the built-in front end's files.
    std::optional<std::filesystem::path> frontend_folder;
};

/// The installer fetches the system's web-view runtime, silently when `silent` is on.
struct DownloadedRuntime {
    bool silent = true;
};
/// A web-view runtime shipped in a folder relative to the resource directory.
struct FixedRuntime {
    std::filesystem::path path;
};
/// How a Windows installation obtains the web-view runtime; only `FixedRuntime` names a folder.
using WebviewInstallMode = std::variant<DownloadedRuntime, FixedRuntime>;

/// Packaging for Windows: the one value start-up reads.
struct WindowsPackaging {
    WebviewInstallMode webview_install_mode = DownloadedRuntime{};
};

/// Packaging for another target system; the shell's defaults set nothing in it.
struct SystemPackaging {};

/// The shell's default packaging for each other target system.
SystemPackaging default_linux_packaging();
SystemPackaging default_mac_packaging();
SystemPackaging default_ios_packaging();

/// How the program is packaged: its icon files and the settings for each target system.
struct BundleSettings {
    /// The icon files of the installed program.
    std::vector<std::string> icons;
    WindowsPackaging windows_packaging;
    SystemPackaging linux_packaging;
    SystemPackaging mac_packaging;
    SystemPackaging ios_packaging;
};

/// The application's configuration, fixed when the program is built: its names, windows, front
/// end, packaging and plug-in settings.
struct Config {
    std::optional<std::string> product_name;
    /// The version as text; the parsed version is in the package information.
    std::optional<std::string> version;
    /// Reverse-domain name of the application.
    std::string identifier;
    AppSettings app;
    BuildSettings build;
    BundleSettings bundle;
    /// Each plug-in's settings, by plug-in name.
    std::map<std::string, nlohmann::json> plugins;
};

} // namespace shell
