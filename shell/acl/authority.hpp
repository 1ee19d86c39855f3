#pragma once

#include "shell/acl/manifest.hpp"
#include "shell/acl/resolved.hpp"
#include "shell/invoke.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace shell::acl {

/// The grant entries that let a call through; empty for calls that need none (the
/// application's own commands from a local page, the channel data fetch).
using Grants = std::vector<ResolvedCommand const*>;

/// Holds the permission tables and decides, for every script-bridge call, whether it may run.
class RuntimeAuthority {
public:
    RuntimeAuthority(ManifestMap manifests, Resolved resolved);

    ManifestMap const& manifests() const noexcept { return m_manifests; }
    Resolved const& resolved() const noexcept { return m_resolved; }

    /// The access check for the call `command` ("plugin:window|title") from `caller`: the
    /// entries that apply, or the refusal text for the page.
    std::expected<Grants, std::string> check(std::string_view command, Caller const& caller) const;

private:
    ManifestMap m_manifests;
    Resolved m_resolved;
    OrderedMap<ResolvedScope> m_scope_cache;
};

/// The answer to a refused call.
std::string not_allowed(std::string_view command);

} // namespace shell::acl
