/*
 * Turns the constant manifest tables into the runtime manifest map. build_manifests walks
 * manifest_table in order and hands each entry to add_manifest. add_manifest builds a default set
 * named "default" that holds the table's entries as written, then one allow and one deny
 * permission per command, each filed under its identifier. The umbrella manifest has no commands,
 * so it gets only its default set.
 */
#include "capabilities/manifests.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane {

namespace {

using shell::acl::Manifest;
using shell::acl::Permission;
using shell::acl::PermissionSet;

enum class Effect { Allow, Deny };

// For example, emit_to gives "allow-emit-to" listing emit_to as allowed, or "deny-emit-to" listing
// it as denied. The command itself keeps its underscore.
Permission make_permission(Effect effect, std::string_view command) {
    Permission permission;
    if (effect == Effect::Allow) {
        permission.identifier =
            capabilities::permission_identifier(capabilities::allow_prefix, command);
        permission.allowed_commands.emplace_back(command);
    } else {
        permission.identifier =
            capabilities::permission_identifier(capabilities::deny_prefix, command);
        permission.denied_commands.emplace_back(command);
    }
    return permission;
}

PermissionSet make_default_set(std::span<std::string_view const> entries) {
    PermissionSet set{.identifier = "default", .description = {}, .permissions = {}};
    set.permissions.reserve(entries.size());
    // Entries are copied as written, with no check here that they name permissions of this
    // manifest.
    for (std::string_view entry : entries)
        set.permissions.emplace_back(entry);
    return set;
}

// Builds one manifest in the fixed order (key, default set, allow permissions, deny
// permissions) and files it; the value an insert hands back is dropped at once.
void add_manifest(shell::acl::ManifestMap& manifests, capabilities::ManifestData const& data) {
    std::string key(data.key);
    PermissionSet default_set = make_default_set(data.default_set);
    shell::acl::OrderedMap<Permission> permissions;
    // Effect is the outer loop, so every allow permission is inserted before any deny permission.
    for (Effect effect : {Effect::Allow, Effect::Deny}) {
        for (std::string_view command : data.commands) {
            Permission permission = make_permission(effect, command);
            // The key is copied out first, so it never depends on whether insert's parameters take
            // the permission before the key.
            std::string permission_key = permission.identifier;
            shell::acl::insert(permissions, std::move(permission_key), std::move(permission));
        }
    }
    Manifest manifest{
        .default_set = std::move(default_set),
        .permissions = std::move(permissions),
        .permission_sets = {},
        .global_scope_schema = std::nullopt,
    };
    shell::acl::insert(manifests, std::move(key), std::move(manifest));
}

} // namespace

shell::acl::ManifestMap build_manifests() {
    shell::acl::ManifestMap manifests;
    for (capabilities::ManifestData const& data : capabilities::manifest_table)
        add_manifest(manifests, data);
    return manifests;
}

} // namespace tolvane
