#pragma once

#include "shell/acl/ordered_map.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shell::acl {

/// A system a permission can be limited to: the ones this shell runs on.
enum class Platform { Windows, Linux };

/// A named list of permissions or of other sets ("core:path:default").
struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;
};

/// Allows or denies commands of one plug-in.
struct Permission {
    std::string identifier;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    std::optional<std::string> description;
    std::optional<std::vector<nlohmann::json>> allowed_scope;
    std::optional<std::vector<nlohmann::json>> denied_scope;
    /// The systems it holds on; every system when absent.
    std::optional<std::vector<Platform>> platforms;
    std::optional<std::uint64_t> version;
};

/// The permissions of one plug-in and its default set.
struct Manifest {
    std::optional<PermissionSet> default_set;
    OrderedMap<Permission> permissions;
    OrderedMap<PermissionSet> permission_sets;
    std::optional<nlohmann::json> global_scope_schema;
};

/// Manifests keyed by plug-in ("core", "core:window", "log").
using ManifestMap = OrderedMap<Manifest>;

} // namespace shell::acl
