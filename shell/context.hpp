#pragma once

#include "shell/acl/authority.hpp"
#include "shell/assets.hpp"
#include "shell/config.hpp"
#include "shell/icon.hpp"
#include "shell/package_info.hpp"

#include <memory>
#include <optional>

namespace shell {

/// Everything the application fixes at build time, handed to the shell whole.
struct Context {
    Config config;
    PackageInfo package_info;
    std::optional<Icon> default_window_icon;
    acl::RuntimeAuthority runtime_authority;
    std::unique_ptr<Assets> assets;
};

} // namespace shell
