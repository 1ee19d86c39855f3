#include "shell/acl/authority.hpp"

#include <utility>

namespace shell::acl {

RuntimeAuthority::RuntimeAuthority(ManifestMap manifests, Resolved resolved)
    : m_manifests(std::move(manifests))
    , m_resolved(std::move(resolved)) {}

} // namespace shell::acl
