#pragma once

#include "support/semver.hpp"

#include <string>
#include <string_view>

namespace shell {

/// The program's package: name, version and descriptive texts.
struct PackageInfo {
    std::string name;
    support::semver::Version version;
    std::string_view authors;
    std::string_view description;
    /// The package's short name inside the build, as opposed to the product name.
    std::string_view internal_name;
};

} // namespace shell
