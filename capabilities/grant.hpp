#pragma once

#include "shell/acl/authority.hpp"
#include "shell/acl/manifest.hpp"

#include <source_location>
#include <string_view>

namespace tolvane {

/// Builds the resolved grant, compiling `window_pattern` for each entry, and the runtime
/// authority over it and the manifests. A pattern that fails to compile panics at `where`.
shell::acl::RuntimeAuthority build_authority(shell::acl::ManifestMap manifests,
                                             std::string_view window_pattern,
                                             std::source_location where);

} // namespace tolvane
