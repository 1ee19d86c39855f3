#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace shell {

class Window;

/// The prefix of a plug-in command's full name: "plugin:<plugin>|<command>".
inline constexpr std::string_view plugin_prefix = "plugin:";

/// Who made a script-bridge call, as the back end established it (never as the page claims).
struct Caller {
    std::string window_label;
    std::string webview_label;
    /// The calling document and each of its ancestors lie on the local origin.
    bool local = false;
    /// The calling document's address, as the bridge read it from the document's own frame.
    std::string url;
};

/// One script-bridge call.
struct BridgeCall {
    std::string command;
    nlohmann::json payload;
    std::string invocation_key;
    Caller caller;
    Window* window = nullptr;
};

/// A command's answer: a JSON value, or an error text for the page.
using CallResult = std::expected<nlohmann::json, std::string>;

} // namespace shell
