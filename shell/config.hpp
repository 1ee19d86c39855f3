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

// The records hold the settings that the program gives a value or that the shell reads. Each says
// which further settings it leaves out: the program keeps them absent, empty or off, and nothing
// reads them.

// Besides the two policy slots, every security value is left out.
struct SecuritySettings {
    /// The content-security policy for the application's pages; none when absent.
    std::optional<std::string> content_security_policy;
    /// The policy used instead while a development server serves the pages.
    std::optional<std::string> dev_content_security_policy;
};

// Left out: one optional sub-record and three switches.
struct AppSettings {
    /// The windows the shell knows, in the order it creates them.
    std::vector<WindowConfig> windows;
    SecuritySettings security;
};

// Left out: four optional values, an optional list of texts, a list and a switch.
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

struct WindowsBundle {
    WebviewInstallMode webview_install_mode = DownloadedRuntime{};
};

/// The packaging settings for a target system other than Windows; the shell's defaults set none.
struct SystemBundle {};

/// The shell's default packaging settings for each other target system.
SystemBundle default_gnu_linux_bundle();
SystemBundle default_macos_bundle();
SystemBundle default_ios_bundle();

// Left out: the packaging data that nothing at run time reads (absent options, two maps, a few
// switches and numbers).
struct BundleSettings {
    /// The icon files of the installed program.
    std::vector<std::string> icons;
    WindowsBundle windows;
    SystemBundle gnu_linux;
    SystemBundle macos;
    SystemBundle ios;
};

// Left out: two optional texts, one on either side of the product name.
/// The application's configuration, fixed when the program is built.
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
