#include "shell/bridge/dispatch.hpp"

#include "shell/app.hpp"

#include <exception>
#include <optional>
#include <string_view>

namespace shell::bridge {

namespace {

std::unexpected<std::string> command_not_found(std::string_view name) {
    return std::unexpected("Command " + std::string(name) + " not found");
}

} // namespace

InvokeResult dispatch(App& app, acl::RuntimeAuthority const& authority,
                      InvokeRequest const& request) {
    // A call without this run's key never reaches the permission tables.
    if (request.invoke_key.empty() || request.invoke_key != app.invoke_key())
        return std::unexpected(std::string(invalid_invoke_key));
    if (auto access = authority.check(request.command, request.caller); !access)
        return std::unexpected(std::move(access.error()));
    return route(app, request);
}

InvokeResult route(App& app, InvokeRequest const& request) {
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
        auto& store = app.plugins();
        auto lock = store.lock();
        plugin = store.find(lock, plugin_name);
    }
    // Plug-ins stay registered until the process ends, so the pointer outlives the lock.
    if (!plugin)
        return std::unexpected("plugin " + std::string(plugin_name) + " not found");
    // A command that fails on what a page sent answers that page; only a panic is fatal.
    std::optional<InvokeResult> answer;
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
