#pragma once

#include "shell/acl/authority.hpp"
#include "shell/assets.hpp"
#include "shell/config.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace shell {

/// An RGBA image with straight alpha, rows top to bottom; the pixels are borrowed.
struct Icon {
    std::span<std::uint8_t const> rgba;
    std::uint32_t width;
    std::uint32_t height;
};

/// Everything the application fixes at build time, handed to the shell whole.
struct Context {
    Config config;
    PackageInfo package_info;
    std::optional<Icon> default_window_icon;
    acl::RuntimeAuthority runtime_authority;
    std::unique_ptr<Assets> assets;
};

} // namespace shell
