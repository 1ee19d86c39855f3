#pragma once

#include "shell/acl/ordered_map.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shell::acl {

enum class Target { MacOS, Windows, Linux, Android, Ios };

/// A named list of permissions or of other sets ("core:path:default").
struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;
};

struct Commands {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
};

struct Scopes {
    std::optional<std::vector<nlohmann::json>> allow;
    std::optional<std::vector<nlohmann::json>> deny;
};

/// Allows or denies commands of one plug-in.
struct Permission {
    std::optional<std::uint64_t> version;
    std::string identifier;
    std::optional<std::string> description;
    Commands commands;
    Scopes scope;
    std::optional<std::vector<Target>> platforms;
};

/// The permissions of one plug-in and its default set.
struct Manifest {
    std::optional<PermissionSet> default_permission;
    OrderedMap<Permission> permissions;
    OrderedMap<PermissionSet> permission_sets;
    std::optional<nlohmann::json> global_scope_schema;
};

/// Manifests keyed by plug-in ("core", "core:window", "log").
using ManifestMap = OrderedMap<Manifest>;

} // namespace shell::acl
