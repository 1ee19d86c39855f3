#pragma once

#include "shell/url.hpp"
#include "shell/window_config.hpp"
#include "support/semver.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace shell {

/// The content-security policy of the security settings: one text, or directives by name.
using Csp = std::variant<std::string, std::map<std::string, std::vector<std::string>>>;

struct SecurityConfig {
    std::optional<Csp> csp;
    std::optional<Csp> devCsp;
    bool freezePrototype = false;
    bool dangerousDisableAssetCspModification = false;
    std::vector<std::string> assetProtocolScope;
    bool assetProtocolEnabled = false;
    std::optional<std::string> pattern;
    std::vector<std::string> capabilities;
    std::map<std::string, std::string> headers;
};

struct TrayIconConfig {
    std::filesystem::path iconPath;
    bool iconAsTemplate = false;
};

struct AppConfig {
    std::vector<WindowConfig> windows;
    SecurityConfig security;
    std::optional<TrayIconConfig> trayIcon;
    bool macOSPrivateApi = false;
    bool withGlobalShell = false;
    bool enableGtkAppId = false;
};

/// Where the built-in front end comes from: an address, or a folder of files.
struct FrontendUrl {
    Url url;
};
struct FrontendFolder {
    std::filesystem::path path;
};
using FrontendDist = std::variant<FrontendUrl, FrontendFolder>;

struct BuildConfig {
    std::optional<std::string> runner;
    std::optional<Url> devUrl;
    std::optional<FrontendDist> frontendDist;
    std::optional<std::string> beforeDevCommand;
    std::optional<std::string> beforeBuildCommand;
    std::optional<std::vector<std::string>> features;
    std::vector<std::string> additionalWatchFolders;
    bool removeUnusedCommands = false;
};

/// How a Windows installation obtains the system web view runtime.
struct DownloadBootstrapper {
    bool silent = true;
};
struct EmbedBootstrapper {
    bool silent = true;
};
struct OfflineInstaller {
    bool silent = true;
};
/// The one mode that names a runtime folder; relative to the resource directory.
struct FixedRuntime {
    std::filesystem::path path;
};
struct SkipInstall {};
using WebviewInstallMode = std::variant<DownloadBootstrapper, EmbedBootstrapper, OfflineInstaller,
                                        FixedRuntime, SkipInstall>;

struct WindowsConfig {
    std::optional<std::string> digestAlgorithm;
    std::optional<std::string> certificateThumbprint;
    std::optional<std::string> timestampUrl;
    bool tsp = false;
    WebviewInstallMode webviewInstallMode = DownloadBootstrapper{};
    bool allowDowngrades = true;
};

struct LinuxConfig {
    std::vector<std::string> depends;
    std::map<std::string, std::filesystem::path> files;
    bool bundleMediaFramework = false;
};

struct MacOsConfig {
    std::vector<std::string> frameworks;
    std::optional<std::string> minimumSystemVersion = "10.13";
    bool hardenedRuntime = true;
};

struct IosConfig {
    std::optional<std::string> developmentTeam;
    std::string minimumSystemVersion = "14.0";
};

/// The shell's default constructors for the sub-sections of other target systems.
LinuxConfig default_linux_config();
MacOsConfig default_macos_config();
IosConfig default_ios_config();

struct BundleConfig {
    bool active = false;
    std::optional<std::string> publisher;
    std::optional<std::string> homepage;
    std::vector<std::string> icon;
    std::optional<std::vector<std::string>> resources;
    std::optional<std::string> copyright;
    std::optional<std::string> category;
    std::map<std::string, std::string> fileAssociations;
    std::map<std::string, std::string> externalBin;
    bool createUpdaterArtifacts = false;
    std::optional<std::string> shortDescription;
    WindowsConfig windows;
    LinuxConfig linuxDesktop;
    MacOsConfig macOS;
    IosConfig iOS;
};

/// The application's configuration, fixed when the program is built.
struct Config {
    std::optional<std::string> schema;
    std::optional<std::string> productName;
    std::optional<std::string> mainBinaryName;
    std::optional<std::string> version;
    std::string identifier;
    AppConfig app;
    BuildConfig build;
    BundleConfig bundle;
    std::map<std::string, nlohmann::json> plugins;
};

/// The program's package: name, version and descriptive texts.
struct PackageInfo {
    std::string name;
    support::semver::Version version;
    std::string_view authors;
    std::string_view description;
    std::string_view crate_name;
};

} // namespace shell
