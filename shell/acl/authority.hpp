#pragma once

#include "shell/acl/manifest.hpp"
#include "shell/acl/resolved.hpp"

#include <string_view>
#include <vector>

namespace shell::acl {

/// Holds the permission tables and decides, for every script-bridge call, whether it may run.
class RuntimeAuthority {
public:
    RuntimeAuthority(ManifestMap manifests, Resolved resolved);

    ManifestMap const& manifests() const noexcept { return m_manifests; }
    Resolved const& resolved() const noexcept { return m_resolved; }

private:
    ManifestMap m_manifests;
    Resolved m_resolved;
    OrderedMap<ResolvedScope> m_scope_cache;
};

} // namespace shell::acl
