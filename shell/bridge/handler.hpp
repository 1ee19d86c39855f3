#pragma once

#include "shell/bridge/dispatch.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace shell {
class Window;
} // namespace shell

namespace shell::bridge {

/// Answers one message from the bridge of `window`'s web view (absent: not a text) with the
/// reply text: parses it, decides and runs the call, and writes the answer. Every message gets
/// a reply; only a panic passes through.
std::string handle_message(Dispatcher const& dispatcher, Window& window,
                           std::optional<std::string_view> text);

} // namespace shell::bridge
