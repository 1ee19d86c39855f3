// The context a test builds the shell from when it needs none of the program's values.
#pragma once

#include "shell/context.hpp"
#include "tests/common/stub_assets.hpp"

#include <memory>
#include <optional>

namespace tolvane::test {

/// Default configuration and package information, no icon, an authority that grants nothing,
/// and `assets` as the asset source. Tests set the fields they exercise.
inline shell::Context
empty_context(std::unique_ptr<shell::Assets> assets = std::make_unique<StubAssets>()) {
    return shell::Context{.config = {},
                          .package_info = {},
                          .default_window_icon = std::nullopt,
                          .runtime_authority = shell::acl::RuntimeAuthority({}, {}),
                          .assets = std::move(assets)};
}

} // namespace tolvane::test
