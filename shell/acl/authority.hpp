#pragma once

#include "shell/acl/manifest.hpp"
#include "shell/acl/resolved.hpp"
#include "shell/bridge_call.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace shell::acl {

/// The grant entries that let a call through; empty for calls that need none (the
/// application's own commands from a local page, the open commands).
using Grants = std::vector<GrantEntry const*>;

/// Holds the permission tables and decides, for every script-bridge call, whether it may run.
class RuntimeAuthority {
public:
    /// `open_commands` need no grant: every page may call them.
    RuntimeAuthority(ManifestMap manifests, ResolvedGrant grant,
                     std::vector<std::string> open_commands = {});

    ManifestMap const& manifests() const noexcept { return m_manifests; }
    ResolvedGrant const& grant() const noexcept { return m_grant; }

    /// The access check for the call `command` ("plugin:window|title") from `caller`: the
    /// entries that apply, or the refusal text for the page.
    std::expected<Grants, std::string> check(std::string_view command, Caller const& caller) const;

private:
    ManifestMap m_manifests;
    ResolvedGrant m_grant;
    std::vector<std::string> m_open_commands;
};

/// The answer to a refused call.
std::string not_allowed(std::string_view command);

} // namespace shell::acl
