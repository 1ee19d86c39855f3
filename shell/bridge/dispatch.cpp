#include "shell/bridge/dispatch.hpp"

#include <exception>
#include <optional>
#include <string_view>
#include <utility>

namespace shell::bridge {

namespace {

std::unexpected<std::string> command_not_found(std::string_view name) {
    return std::unexpected("Command " + std::string(name) + " not found");
}

} // namespace

Dispatcher::Dispatcher(std::string invocation_key, acl::RuntimeAuthority const& authority,
                       PluginStore& plugins, App& app)
    : m_invocation_key(std::move(invocation_key))
    , m_authority(authority)
    , m_plugins(plugins)
    , m_app(app) {}

CallResult Dispatcher::call(BridgeCall const& request) const {
    // A call without this run's key never reaches the permission tables.
    if (request.invocation_key.empty() || request.invocation_key != m_invocation_key)
        return std::unexpected(std::string(invalid_invocation_key));
    if (auto access = m_authority.check(request.command, request.caller); !access)
        return std::unexpected(std::move(access.error()));
    return route(m_plugins, m_app, request);
}

CallResult route(PluginStore& plugins, App& app, BridgeCall const& request) {
    std::string_view const name = request.command;
    if (!name.starts_with(plugin_prefix))
        return command_not_found(name);
    auto const rest = name.substr(plugin_prefix.size());
    auto const bar = rest.find('|');
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size())
        return std::unexpected("invalid command name " + std::string(name) +
                               ": expected plugin:<plugin>|<command>");
    auto const plugin_name = rest.substr(0, bar);
    auto const command = rest.substr(bar + 1);

    Plugin* plugin = nullptr;
    {
        auto lock = plugins.lock();
        plugin = plugins.find(lock, plugin_name);
    }
    // Plug-ins stay registered until the process ends, so the pointer outlives the lock.
    if (!plugin)
        return std::unexpected("plugin " + std::string(plugin_name) + " not found");
    // A command that fails on what a page sent answers that page; only a panic is fatal.
    std::optional<CallResult> answer;
    try {
        answer = plugin->invoke(app, command, request);
    } catch (std::exception const& failure) {
        return std::unexpected("Command " + std::string(command) + " failed: " + failure.what());
    }
    if (answer)
        return std::move(*answer);
    return command_not_found(command);
}

} // namespace shell::bridge
