#include "capabilities/grant.hpp"

#include <utility>

namespace tolvane {

shell::acl::RuntimeAuthority build_authority(shell::acl::ManifestMap manifests, std::string_view,
                                             std::source_location) {
    return shell::acl::RuntimeAuthority(std::move(manifests), shell::acl::Resolved{});
}

} // namespace tolvane
