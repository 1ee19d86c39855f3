// An asset source that holds nothing; test doubles override only what they observe.
#pragma once

#include "shell/assets.hpp"

namespace tolvane::test {

class StubAssets : public shell::Assets {
public:
    void setup(shell::App&) override {}
    std::optional<std::vector<std::uint8_t>> get(std::string_view) const override { return {}; }
    std::vector<std::pair<std::string_view, std::span<std::uint8_t const>>> list() const override {
        return {};
    }
    std::vector<shell::CspHash> csp_hashes(std::string_view) const override { return {}; }
};

} // namespace tolvane::test
