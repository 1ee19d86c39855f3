#include "shell/bridge/dispatch.hpp"

#include "shell/app.hpp"

namespace shell::bridge {

InvokeResult dispatch(App& app, acl::RuntimeAuthority const&, InvokeRequest const& request) {
    if (request.invoke_key != app.invoke_key())
        return std::unexpected(std::string("invalid invoke key"));
    return std::unexpected("Command " + request.command + " not allowed by ACL");
}

} // namespace shell::bridge
