#pragma once

#include "capabilities/grant.hpp"
#include "capabilities/manifests.hpp"
#include "shell/app.hpp"
#include "shell/window.hpp"
#include "tests/common/context.hpp"
#include "tests/shell/fake_backend.hpp"

#include <memory>
#include <string>

namespace tolvane::test {

class TitledWindow final : public shell::Window {
public:
    explicit TitledWindow(std::string label)
        : m_label(std::move(label)) {}
    std::string const& label() const noexcept override { return m_label; }
    std::string title() const override { return "Tolvane"; }

private:
    std::string m_label;
};

/// The shell built over the program's real grant for the window pattern "main".
inline shell::App build_app() {
    auto builder = fake_builder(std::make_shared<FakeRecord>());
    shell::Context context = tolvane::test::empty_context();
    context.runtime_authority = tolvane::build_authority(tolvane::build_manifests(), "main",
                                                         std::source_location::current());
    auto built = std::move(builder).build(std::move(context));
    if (!built)
        throw std::runtime_error(built.error().message);
    return std::move(*built);
}

} // namespace tolvane::test
