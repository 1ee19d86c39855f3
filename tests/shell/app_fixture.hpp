#pragma once

#include "capabilities/grant.hpp"
#include "capabilities/manifests.hpp"
#include "shell/app.hpp"
#include "tests/common/context.hpp"
#include "tests/shell/fake_backend.hpp"

#include <memory>
#include <stdexcept>
#include <vector>

namespace tolvane::test {

/// The shell built over the program's real grant for the window pattern "main", on a fake back
/// end that shares `record` with the test, with `windows` as its window list.
inline std::unique_ptr<shell::App>
build_app(std::shared_ptr<FakeRecord> record = std::make_shared<FakeRecord>(),
          std::vector<shell::WindowConfig> windows = {},
          std::unique_ptr<shell::Assets> assets = std::make_unique<StubAssets>()) {
    shell::Context context = empty_context(std::move(assets));
    context.runtime_authority = tolvane::build_authority(tolvane::build_manifests(), "main",
                                                         std::source_location::current());
    context.config.app.windows = std::move(windows);
    auto built = fake_builder(std::move(record)).build(std::move(context));
    if (!built)
        throw std::runtime_error(built.error().message);
    return std::move(*built);
}

} // namespace tolvane::test
