#pragma once

#include "capabilities/grant.hpp"
#include "capabilities/manifests.hpp"
#include "shell/app.hpp"
#include "shell/window.hpp"
#include "tests/common/context.hpp"

#include <memory>
#include <string>

namespace tolvane::test {

// A back end without windows: the portable half of the shell runs unchanged on top of it.
class NoRuntime final : public shell::Runtime {
public:
    std::expected<void, std::string> create_window(shell::WindowConfig const&,
                                                   std::optional<shell::Icon>) override {
        return {};
    }
    [[noreturn]] void run(shell::RuntimeHandler&) override { std::abort(); }
};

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
    shell::Builder builder([](shell::RuntimeOptions const&)
                               -> std::expected<std::unique_ptr<shell::Runtime>, std::string> {
        return std::make_unique<NoRuntime>();
    });
    shell::Context context = tolvane::test::empty_context();
    context.runtime_authority = tolvane::build_authority(tolvane::build_manifests(), "main",
                                                         std::source_location::current());
    auto built = std::move(builder).build(std::move(context));
    if (!built)
        throw std::runtime_error(built.error().message);
    return std::move(*built);
}

} // namespace tolvane::test
