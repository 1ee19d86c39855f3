#pragma once

#include "context/embedded_assets.hpp"
#include "shell/assets.hpp"

namespace tolvane {

/// The shell's view of the embedded asset table: exact-path lookup, decoded on every request.
class AssetSource final : public shell::Assets {
public:
    explicit AssetSource(EmbeddedAssets assets) noexcept
        : m_assets(assets) {}

    void setup(shell::App& app) override;
    std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override;
    std::vector<std::pair<std::string_view, std::span<std::uint8_t const>>> list() const override;
    std::vector<shell::CspHash> csp_hashes(std::string_view path) const override;

private:
    EmbeddedAssets m_assets;
};

} // namespace tolvane
