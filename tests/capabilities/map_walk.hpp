// Walks over the permission tables that several tests read.
#pragma once

#include "shell/acl/manifest.hpp"
#include "shell/acl/ordered_map.hpp"

#include <set>
#include <string>
#include <vector>

namespace tolvane::test {

/// The map's keys in the order it walks them.
template <typename V>
std::vector<std::string> keys_of(shell::acl::OrderedMap<V> const& map) {
    std::vector<std::string> keys;
    keys.reserve(map.size());
    for (auto const& [key, value] : map)
        keys.push_back(key);
    return keys;
}

/// Follows the umbrella's entries ("core:path:default") to the commands their default sets
/// allow, looking every record up in the built map as the grant relies on.
inline std::set<std::string> commands_reached_from_umbrella(shell::acl::ManifestMap const& map) {
    std::set<std::string> reached;
    for (std::string const& set_name : map.at("core").default_permission->permissions) {
        std::string const key = set_name.substr(0, set_name.rfind(':'));
        std::string const plugin = key.substr(key.find(':') + 1);
        shell::acl::Manifest const& manifest = map.at(key);
        for (std::string const& entry : manifest.default_permission->permissions)
            for (std::string const& command : manifest.permissions.at(entry).commands.allow)
                reached.insert("plugin:" + plugin + "|" + command);
    }
    return reached;
}

} // namespace tolvane::test
