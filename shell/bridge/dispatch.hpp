#pragma once

#include "shell/acl/authority.hpp"
#include "shell/invoke.hpp"

namespace shell {
class App;
}

namespace shell::bridge {

/// Checks one script-bridge call against the invoke key and the authority, then routes it.
InvokeResult dispatch(App& app, acl::RuntimeAuthority const& authority, InvokeRequest const& request);

} // namespace shell::bridge
