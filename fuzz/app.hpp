// The shell built over the program's real grant, with a back end that opens no windows.
#pragma once

#include "capabilities/grant.hpp"
#include "capabilities/manifests.hpp"
#include "shell/app.hpp"
#include "shell/backend.hpp"
#include "shell/window.hpp"

#include <cstdint>
#include <cstdlib>
#include <expected>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz {

class Window final : public shell::Window {
public:
    explicit Window(std::string label)
        : m_label(std::move(label)) {}
    std::string const& label() const noexcept override { return m_label; }
    std::string title() const override { return "Tolvane"; }

private:
    std::string m_label;
};

// The fuzz targets call the shell directly; its event loop never runs.
class NoEventLoop final : public shell::Backend {
public:
    std::expected<std::unique_ptr<shell::Window>, std::string>
    create_window(shell::WindowConfig const& config, std::string const&,
                  std::optional<shell::Icon>) override {
        return std::make_unique<Window>(config.label);
    }
    [[noreturn]] void run(shell::BackendEvents&) override { std::abort(); }
    void quit() override {}
};

class NoAssets final : public shell::Assets {
public:
    void setup(shell::App&) override {}
    std::optional<std::vector<std::uint8_t>> get(std::string_view) const override { return {}; }
    std::vector<std::pair<std::string_view, std::span<std::uint8_t const>>> list() const override {
        return {};
    }
    std::vector<shell::CspHash> csp_hashes(std::string_view) const override { return {}; }
};

/// One application for the whole fuzzing run, built on first use.
inline shell::App& app() {
    static shell::App built = [] {
        shell::Builder builder([](shell::BackendOptions const&)
                                   -> std::expected<std::unique_ptr<shell::Backend>, std::string> {
            return std::make_unique<NoEventLoop>();
        });
        auto app = std::move(builder).build(shell::Context{
            .config = {},
            .package_info = {},
            .default_window_icon = std::nullopt,
            .runtime_authority = tolvane::build_authority(tolvane::build_manifests(), "main",
                                                          std::source_location::current()),
            .assets = std::make_unique<NoAssets>(),
        });
        if (!app)
            std::abort();
        return std::move(*app);
    }();
    return built;
}

} // namespace fuzz
