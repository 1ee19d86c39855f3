#pragma once

#include "shell/plugin.hpp"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace shell::plugins {

/// A script-bridge command of a core plug-in.
struct Command {
    std::string_view name;
    CallResult (*run)(App& app, BridgeCall const& request);
};

/// A plug-in whose commands are a constant table.
class CommandPlugin final : public Plugin {
public:
    CommandPlugin(std::string_view name, std::span<Command const> commands)
        : m_name(name)
        , m_commands(commands) {}

    std::string_view name() const noexcept override { return m_name; }
    std::optional<CallResult> invoke(App& app, std::string_view command,
                                     BridgeCall const& request) override;

private:
    std::string_view m_name;
    std::span<Command const> m_commands;
};

/// The core plug-ins in registration order: path, event, window, webview, app, resources,
/// image, menu.
std::vector<std::unique_ptr<Plugin>> make_core_plugins();

} // namespace shell::plugins
