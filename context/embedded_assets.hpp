#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "shell/assets.hpp"
#include "support/phf.hpp"

namespace tolvane {

/// The embedded asset table: references to constant data only, so moving it copies references.
struct EmbeddedAssets {
    /// Asset path to its stored Brotli stream.
    support::PhfMap<std::span<std::uint8_t const>> assets;
    /// Content-security hashes that belong to every HTML file.
    std::span<shell::CspHash const> global_hashes;
    /// HTML file's asset path to its own content-security hashes.
    support::PhfMap<std::span<shell::CspHash const>> page_hashes;
};

// Generated at build time from the front-end folder.
extern support::PhfMap<std::span<std::uint8_t const>> const embedded_asset_table;
extern std::span<shell::CspHash const> const embedded_global_hashes;
extern support::PhfMap<std::span<shell::CspHash const>> const embedded_page_hashes;

/// The generated tables as one asset table.
inline EmbeddedAssets embedded_assets() noexcept {
    return {embedded_asset_table, embedded_global_hashes, embedded_page_hashes};
}

inline constexpr std::uint32_t window_icon_size = 32;

/// The default window icon's pixels, generated at build time from icons/32x32.png.
extern std::array<std::uint8_t, std::size_t{window_icon_size} * window_icon_size * 4> const
    window_icon_rgba;

} // namespace tolvane
