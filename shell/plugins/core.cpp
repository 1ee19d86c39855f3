/*
 * Builds the core plug-ins from constant tables, each pairing a plug-in name with its commands,
 * and finds a command by name within one table. Only the window table has a command; every call to
 * the other plug-ins yields nothing.
 */
#include "shell/plugins/core.hpp"

#include "shell/window.hpp"

#include <algorithm>
#include <utility>

namespace shell::plugins {

namespace {

CallResult window_title(App&, BridgeCall const& request) {
    // The calling web view may be held by no window, so that is checked before the title is read.
    if (!request.window)
        return std::unexpected(std::string("no window holds the calling web view"));
    return nlohmann::json(request.window->title());
}

constexpr Command window_commands[] = {
    {"title", &window_title},
};

struct CoreTable {
    std::string_view name;
    std::span<Command const> commands;
};

// This order is the registration order that make_core_plugins yields.
constexpr CoreTable core_tables[] = {
    {"path", {}},    {"event", {}}, {"window", window_commands},
    {"webview", {}}, {"app", {}},   {"resources", {}},
    {"image", {}},   {"menu", {}},
};

} // namespace

std::optional<CallResult> CommandPlugin::invoke(App& app, std::string_view command,
                                                BridgeCall const& request) {
    auto it = std::ranges::find(m_commands, command, &Command::name);
    if (it == m_commands.end())
        return std::nullopt;
    return it->run(app, request);
}

std::vector<std::unique_ptr<Plugin>> make_core_plugins() {
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.reserve(std::size(core_tables));
    for (auto const& table : core_tables)
        plugins.push_back(std::make_unique<CommandPlugin>(table.name, table.commands));
    return plugins;
}

} // namespace shell::plugins
