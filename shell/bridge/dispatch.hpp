#pragma once

#include "shell/acl/authority.hpp"
#include "shell/bridge_call.hpp"
#include "shell/plugin.hpp"

#include <string>
#include <string_view>

namespace shell {
class App;
}

namespace shell::bridge {

/// The answer to a call without the application's per-run invocation key.
inline constexpr std::string_view invalid_invocation_key = "invalid invoke key";

/// Decides and runs the script-bridge calls of one application. Every call comes in through
/// `call`: a page's message once the bridge has read it, and a call from native code.
class Dispatcher {
public:
    /// `app` is what plug-in commands run against; the dispatcher only passes it on.
    Dispatcher(std::string invocation_key, acl::RuntimeAuthority const& authority,
               PluginStore& plugins, App& app);

    std::string const& invocation_key() const noexcept { return m_invocation_key; }

    /// Checks the call against the invocation key and the authority, then routes it.
    CallResult call(BridgeCall const& request) const;

private:
    std::string m_invocation_key;
    acl::RuntimeAuthority const& m_authority;
    PluginStore& m_plugins;
    App& m_app;
};

/// Runs a call that passed the access check: a "plugin:<name>|<command>" call goes to that
/// plug-in's command, any other name to the application's own commands (it has none).
CallResult route(PluginStore& plugins, App& app, BridgeCall const& request);

} // namespace shell::bridge
