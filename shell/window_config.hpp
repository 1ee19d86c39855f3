/*
 * Declares the entries of the window list: where each window's web view starts, and its many
 * appearance and behaviour options, each member starting at the shell's default. Every type has a
 * defaulted equality, so whole configurations compare member by member.
 */
#pragma once

#include "shell/url.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace shell {

/// Where a window's web view goes first: an external address, or the path of a local page of the
/// embedded assets.
struct ExternalAddress {
    // Already parsed, so an external start address is always a valid absolute address in GLib's
    // normalised form.
    Url url;

    friend bool operator==(ExternalAddress const&, ExternalAddress const&) = default;
};
struct LocalPage {
    // A path within the embedded assets, not a full address.
    std::string path;

    friend bool operator==(LocalPage const&, LocalPage const&) = default;
};
using WindowAddress = std::variant<LocalPage, ExternalAddress>;

// The alternative to a plain true or false in PreventOverflow.
struct PreventOverflowMargin {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(PreventOverflowMargin const&, PreventOverflowMargin const&) = default;
};
using PreventOverflow = std::variant<bool, PreventOverflowMargin>;

enum class Theme { Light, Dark };
/// The title bar a window gets: the system's own is the only one this shell draws.
enum class TitleBarStyle { System };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class ScrollBarStyle { Default, FluentOverlay };

struct LogicalPosition {
    double x = 0;
    double y = 0;

    friend bool operator==(LogicalPosition const&, LogicalPosition const&) = default;
};

// Each channel is one byte, 0 to 255; every member defaults to zero.
struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;

    friend bool operator==(Color const&, Color const&) = default;
};

struct WindowEffects {
    std::vector<std::string> effects;
    std::optional<std::string> state;
    std::optional<double> radius;
    std::optional<Color> color;

    friend bool operator==(WindowEffects const&, WindowEffects const&) = default;
};

/// One window of the window list. Every member holds the shell's default for a field left unset.
struct WindowConfig {
    std::string label = "main";
    bool create = true;
    // A window given no address starts at the local index.html page of the assets.
    WindowAddress url = LocalPage{"index.html"};
    std::optional<std::string> userAgent;
    bool dragDropEnabled = true;
    bool center = false;
    std::optional<double> x;
    std::optional<double> y;
    // Defaults to 800 by 600; with center false and x and y unset, no position is given.
    double width = 800.0;
    double height = 600.0;
    std::optional<double> minWidth;
    std::optional<double> minHeight;
    std::optional<double> maxWidth;
    std::optional<double> maxHeight;
    // Unset differs from false here: the optional holds nothing, a bool, or a margin.
    std::optional<PreventOverflow> preventOverflow;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title = "Shell";
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool alwaysOnBottom = false;
    bool alwaysOnTop = false;
    bool visibleOnAllWorkspaces = false;
    bool contentProtected = false;
    bool skipTaskbar = false;
    std::optional<std::string> windowClassname;
    std::optional<Theme> theme;
    // System is the only style, so this member can hold no other value.
    TitleBarStyle titleBarStyle = TitleBarStyle::System;
    std::optional<LogicalPosition> trafficLightPosition;
    bool hiddenTitle = false;
    bool acceptFirstMouse = false;
    std::optional<std::string> tabbingIdentifier;
    std::optional<std::string> additionalBrowserArgs;
    bool shadow = true;
    std::optional<WindowEffects> windowEffects;
    bool incognito = false;
    std::optional<std::string> parent;
    // Parsed beforehand, so this is either unset or a valid address.
    std::optional<Url> proxyUrl;
    bool zoomHotkeysEnabled = false;
    bool browserExtensionsEnabled = false;
    bool useHttpsScheme = false;
    // Optional, so leaving devtools unset stays distinguishable from turning them off.
    std::optional<bool> devtools;
    std::optional<Color> backgroundColor;
    std::optional<BackgroundThrottling> backgroundThrottling;
    bool javascriptDisabled = false;
    bool allowLinkPreview = true;
    bool disableInputAccessoryView = false;
    std::optional<std::filesystem::path> dataDirectory;
    // Exactly 16 bytes when given.
    std::optional<std::array<std::uint8_t, 16>> dataStoreIdentifier;
    ScrollBarStyle scrollBarStyle = ScrollBarStyle::Default;
    std::optional<std::string> activityName;
    std::optional<std::string> createdByActivityName;
    std::optional<std::string> requestedBySceneIdentifier;
    bool generalAutofillEnabled = true;

    // Defaulted equality compares every member, so each member type, including Url and the
    // variants, must have == as well.
    friend bool operator==(WindowConfig const&, WindowConfig const&) = default;
};

} // namespace shell
