#pragma once

#include "shell/acl/authority.hpp"
#include "shell/invoke.hpp"

#include <string>

namespace shell {
class App;
}

namespace shell::bridge {

/// The answer to a call without the application's per-run invoke key.
inline constexpr std::string_view invalid_invoke_key = "invalid invoke key";

/// Checks one script-bridge call against the invoke key and the authority, then routes it.
InvokeResult dispatch(App& app, acl::RuntimeAuthority const& authority,
                      InvokeRequest const& request);

/// Runs a call that passed the access check: a "plugin:<name>|<command>" call goes to that
/// plug-in's command, any other name to the application's own commands (it has none).
InvokeResult route(App& app, InvokeRequest const& request);

} // namespace shell::bridge
