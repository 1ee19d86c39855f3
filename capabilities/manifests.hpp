#pragma once

#include "capabilities/app.hpp"
#include "capabilities/core.hpp"
#include "capabilities/event.hpp"
#include "capabilities/image.hpp"
#include "capabilities/log.hpp"
#include "capabilities/manifest_data.hpp"
#include "capabilities/menu.hpp"
#include "capabilities/path.hpp"
#include "capabilities/resources.hpp"
#include "capabilities/tray.hpp"
#include "capabilities/webview.hpp"
#include "capabilities/window.hpp"
#include "shell/acl/manifest.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tolvane {

namespace capabilities {

/// The eleven manifests in ascending key order, the order in which they are built.
inline constexpr std::array<ManifestData, 11> manifest_table{
    core::manifest,    app::manifest,    event::manifest,     image::manifest,
    menu::manifest,    path::manifest,   resources::manifest, tray::manifest,
    webview::manifest, window::manifest, log::manifest,
};

inline constexpr std::string_view default_set_suffix = ":default";

// Views, not pointers: a sanitized build cannot compare pointers in a constant expression.

/// The manifest filed under `key`, if any.
constexpr std::optional<ManifestData> find_manifest(std::string_view key) {
    for (ManifestData const& manifest : manifest_table)
        if (manifest.key == key)
            return manifest;
    return std::nullopt;
}

/// The manifest whose default set an umbrella entry ("core:path:default") names, if any.
constexpr std::optional<ManifestData> referenced_manifest(std::string_view entry) {
    if (!entry.ends_with(default_set_suffix))
        return std::nullopt;
    return find_manifest(entry.substr(0, entry.size() - default_set_suffix.size()));
}

namespace detail {

constexpr bool table_is_well_formed() {
    std::array<std::string_view, manifest_table.size()> keys{};
    for (std::size_t i = 0; i < manifest_table.size(); ++i)
        keys[i] = manifest_table[i].key;
    return is_sorted_unique(keys);
}

// The umbrella names the default set of every "core:" manifest once and nothing else.
constexpr bool umbrella_is_well_formed() {
    std::size_t core_plugins = 0;
    for (ManifestData const& manifest : manifest_table)
        if (manifest.key.starts_with("core:"))
            ++core_plugins;
    if (core::default_set.size() != core_plugins || !has_no_duplicates(core::default_set))
        return false;
    for (std::string_view entry : core::default_set) {
        std::optional<ManifestData> const target = referenced_manifest(entry);
        if (!target || !target->key.starts_with("core:"))
            return false;
    }
    return true;
}

} // namespace detail

static_assert(detail::table_is_well_formed());
static_assert(detail::umbrella_is_well_formed());

} // namespace capabilities

/// Builds the manifest map from the constant tables, one manifest after another in key order.
shell::acl::ManifestMap build_manifests();

} // namespace tolvane
