/*
 * Checks the manifest map that build_manifests returns against hand-written expectations: the
 * eleven keys and their order, per-manifest counts and first and last entries, grand totals, which
 * permission identifiers follow each other directly, a lockstep comparison with the constant
 * manifest table, the umbrella "core" manifest's list of default sets, and the contents and stored
 * order of every default set. The map is built once and shared by all tests; manifest() looks one
 * entry up and throws when it is missing. Helpers derive command sets from permissions so counts
 * can be compared, and the last test pins identifiers that occur in more than one manifest.
 */
#include "capabilities/manifests.hpp"
#include "tests/common/map_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using shell::acl::Manifest;
using shell::acl::ManifestMap;
using shell::acl::Permission;
using tolvane::test::keys_of;

ManifestMap const& manifests() {
    // Built once on first use and shared by every test in the file.
    static ManifestMap const built = tolvane::build_manifests();
    return built;
}

Manifest const& manifest(std::string_view key) {
    auto it = manifests().find(key);
    // Throws instead of returning an end iterator, so a mistyped key in a row table stops that
    // test with a message naming the key.
    if (it == manifests().end())
        throw std::runtime_error("no manifest " + std::string(key));
    return it->second;
}

// The one command a permission allows or denies, whichever list holds it.
std::string const& command_of(Permission const& permission) {
    // Expects each permission to name its command in one of the two lists; the lockstep test below
    // checks that each holds exactly one.
    return permission.allowed_commands.empty() ? permission.denied_commands.front()
                                               : permission.allowed_commands.front();
}

std::set<std::string> commands_of(Manifest const& m) {
    // A set, so a command's allow and deny permissions count once: for "core:app" 30 permissions
    // give 15 commands.
    std::set<std::string> commands;
    for (auto const& [key, permission] : m.permissions)
        commands.insert(command_of(permission));
    return commands;
}

// Follows the umbrella's entries ("core:path:default") to the commands their default sets
// allow, looking every record up in the built map as the grant relies on.
std::set<std::string> commands_reached_from_umbrella(ManifestMap const& map) {
    std::set<std::string> reached;
    for (std::string const& set_name : map.at("core").default_set->permissions) {
        // For "core:path:default", rfind cuts at the last colon to give the manifest key
        // "core:path", and the text after its first colon, "path", is the plugin name.
        std::string const key = set_name.substr(0, set_name.rfind(':'));
        std::string const plugin = key.substr(key.find(':') + 1);
        Manifest const& manifest = map.at(key);
        // Each allowed command becomes a key in the grant's form, e.g. "plugin:path|" followed by
        // the command.
        for (std::string const& entry : manifest.default_set->permissions)
            for (std::string const& command : manifest.permissions.at(entry).allowed_commands)
                reached.insert("plugin:" + plugin + "|" + command);
    }
    return reached;
}

TEST(ManifestMap, walks_the_eleven_keys_in_key_order) {
    // "core" sorts before "core:app" because a prefix comes first, and "log" comes after every
    // "core…" key.
    std::vector<std::string> const keys = keys_of(manifests());
    std::vector<std::string> const expected{
        "core",           "core:app",  "core:event",   "core:image",  "core:menu", "core:path",
        "core:resources", "core:tray", "core:webview", "core:window", "log"};
    EXPECT_EQ(keys, expected);
}

// One expected line per manifest: distinct commands, permission records, default-set entries, and
// the first and last default entry and permission identifier.
struct ManifestRow {
    std::string_view key;
    std::size_t commands;
    std::size_t permissions;
    std::size_t default_entries;
    std::string_view first_default;
    std::string_view last_default;
    std::string_view first_permission;
    std::string_view last_permission;
};

// Each manifest with commands has two permissions per command, one allow and one deny; "core"
// holds none, so its empty first and last identifiers are never compared.
constexpr ManifestRow manifest_rows[] = {
    {"core", 0, 0, 9, "core:path:default", "core:tray:default", "", ""},
    {"core:app", 15, 30, 8, "allow-version", "allow-supports-multiple-windows", "allow-app-hide",
     "deny-version"},
    {"core:event", 4, 8, 4, "allow-listen", "allow-emit-to", "allow-emit", "deny-unlisten"},
    {"core:image", 5, 10, 5, "allow-new", "allow-size", "allow-from-bytes", "deny-size"},
    {"core:menu", 22, 44, 22, "allow-new", "allow-set-icon", "allow-append", "deny-text"},
    {"core:path", 8, 16, 8, "allow-resolve-directory", "allow-is-absolute", "allow-basename",
     "deny-resolve-directory"},
    {"core:resources", 1, 2, 1, "allow-close", "allow-close", "allow-close", "deny-close"},
    {"core:tray", 12, 24, 12, "allow-new", "allow-set-show-menu-on-left-click", "allow-get-by-id",
     "deny-set-visible"},
    {"core:webview", 18, 36, 4, "allow-get-all-webviews", "allow-internal-toggle-devtools",
     "allow-clear-all-browsing-data", "deny-webview-size"},
    {"core:window", 78, 156, 28, "allow-get-all-windows", "allow-internal-toggle-maximize",
     "allow-activity-name", "deny-unminimize"},
    {"log", 1, 2, 1, "allow-log", "allow-log", "allow-log", "deny-log"},
};

TEST(ManifestMap, each_manifest_has_its_counts_and_ends) {
    // Equal sizes make sure no manifest lacks a row, since the loop visits only rows.
    ASSERT_EQ(std::size(manifest_rows), manifests().size());
    for (ManifestRow const& row : manifest_rows) {
        SCOPED_TRACE(row.key);
        Manifest const& m = manifest(row.key);
        EXPECT_EQ(commands_of(m).size(), row.commands);
        EXPECT_EQ(m.permissions.size(), row.permissions);
        ASSERT_TRUE(m.default_set.has_value());
        auto const& entries = m.default_set->permissions;
        ASSERT_EQ(entries.size(), row.default_entries);
        EXPECT_EQ(entries.front(), row.first_default);
        EXPECT_EQ(entries.back(), row.last_default);
        // begin and rbegin of an empty map point at no record, so a manifest without permissions
        // skips these checks.
        if (row.permissions != 0) {
            EXPECT_EQ(m.permissions.begin()->first, row.first_permission);
            EXPECT_EQ(m.permissions.rbegin()->first, row.last_permission);
        }
    }
}

// The sums follow from the rows: 164 commands times two is 328 permissions, and the default
// entries are 9+8+4+5+22+8+1+12+4+28+1 = 102.
TEST(ManifestMap, totals_are_164_commands_328_permissions_102_default_entries) {
    std::size_t commands = 0, permissions = 0, default_entries = 0;
    for (auto const& [key, m] : manifests()) {
        commands += commands_of(m).size();
        permissions += m.permissions.size();
        // Dereferences default_set unchecked; other tests assert it is present in every manifest.
        default_entries += m.default_set->permissions.size();
    }
    EXPECT_EQ(commands, 164u);
    EXPECT_EQ(permissions, 328u);
    EXPECT_EQ(default_entries, 102u);
}

// Pairs whose order rests on "-" sorting before letters, on a prefix sorting first, or on
// "allow-" sorting before "deny-".
struct Neighbours {
    std::string_view key;
    std::string_view before;
    std::string_view after;
};

// E.g. "window-menu" before "windows-menu", "allow-emit" before "allow-emit-to", and
// "allow-version", the last allow identifier of core:app, directly before "deny-app-hide".
constexpr Neighbours neighbour_rows[] = {
    {"core:app", "allow-remove-data-store", "allow-remove-listener"},
    {"core:app", "allow-version", "deny-app-hide"},
    {"core:event", "allow-emit", "allow-emit-to"},
    {"core:menu", "allow-remove", "allow-remove-at"},
    {"core:menu", "allow-set-as-window-menu", "allow-set-as-windows-menu-for-nsapp"},
    {"core:menu", "allow-text", "deny-append"},
    {"core:path", "allow-resolve", "allow-resolve-directory"},
    {"core:resources", "allow-close", "deny-close"},
    {"core:tray", "allow-set-visible", "deny-get-by-id"},
    {"core:tray", "allow-set-temp-dir-path", "allow-set-title"},
    {"core:tray", "allow-set-title", "allow-set-tooltip"},
    {"core:webview", "allow-create-webview", "allow-create-webview-window"},
    {"core:window", "allow-unminimize", "deny-activity-name"},
    {"core:window", "allow-set-title", "allow-set-title-bar-style"},
    {"core:window", "allow-set-size", "allow-set-size-constraints"},
    {"core:window", "allow-set-always-on-bottom", "allow-set-always-on-top"},
    {"log", "allow-log", "deny-log"},
};

TEST(ManifestMap, permission_maps_walk_neighbours_directly_one_after_the_other) {
    for (Neighbours const& row : neighbour_rows) {
        SCOPED_TRACE(std::string(row.key) + " " + std::string(row.before));
        auto const& permissions = manifest(row.key).permissions;
        // find then one step forward checks direct succession, so any record sorted between the
        // two makes the identifier differ.
        auto it = permissions.find(row.before);
        ASSERT_NE(it, permissions.end());
        ++it;
        ASSERT_NE(it, permissions.end());
        EXPECT_EQ(it->first, row.after);
    }
}

// The map holds what the constant tables describe, manifest by manifest in key order: the
// default set as stored, then for each command in order an allow permission, then for each a
// deny permission, each filed under its own identifier and holding that one command and
// nothing else. The identifiers themselves are pinned by the rows above.
TEST(ManifestMap, holds_exactly_what_the_tables_describe) {
    // Walks map and table in lockstep, so the table must list manifests in the map's key order.
    ASSERT_EQ(manifests().size(), tolvane::capabilities::manifest_table.size());
    auto manifest_it = manifests().begin();
    for (tolvane::capabilities::ManifestData const& data : tolvane::capabilities::manifest_table) {
        SCOPED_TRACE(data.key);
        ASSERT_EQ(manifest_it->first, data.key);
        Manifest const& m = manifest_it->second;
        ++manifest_it;
        ASSERT_TRUE(m.default_set.has_value());
        EXPECT_EQ(m.default_set->permissions,
                  std::vector<std::string>(data.default_set.begin(), data.default_set.end()));

        // One iterator over the permission records, advanced once per command in an allow pass and
        // then a deny pass; the map must walk its records in exactly that order, and the end check
        // afterwards rules out extra records.
        auto permission_it = m.permissions.begin();
        for (bool const allows : {true, false}) {
            for (std::string_view command : data.commands) {
                SCOPED_TRACE(std::string(allows ? "allow " : "deny ") + std::string(command));
                ASSERT_NE(permission_it, m.permissions.end());
                auto const& [identifier, permission] = *permission_it;
                ++permission_it;
                EXPECT_EQ(permission.identifier, identifier);
                // The one-element vector is the expected list on the side the pass covers; the
                // other side must be empty.
                std::vector<std::string> const one{std::string(command)};
                EXPECT_EQ(permission.allowed_commands, allows ? one : std::vector<std::string>{});
                EXPECT_EQ(permission.denied_commands, allows ? std::vector<std::string>{} : one);
                // A built permission carries nothing but its identifier and command; every
                // optional field must stay absent.
                EXPECT_FALSE(permission.description.has_value());
                EXPECT_FALSE(permission.allowed_scope.has_value());
                EXPECT_FALSE(permission.denied_scope.has_value());
                EXPECT_FALSE(permission.platforms.has_value());
                EXPECT_FALSE(permission.version.has_value());
            }
        }
        EXPECT_EQ(permission_it, m.permissions.end());
    }
}

TEST(UmbrellaManifest, names_the_nine_core_default_sets_in_its_own_order) {
    // The umbrella holds no permissions of its own, only a default set naming the nine core
    // default sets in stored order, not sorted, since "core:path:default" comes before
    // "core:event:default".
    Manifest const& core = manifest("core");
    EXPECT_TRUE(core.permissions.empty());
    EXPECT_TRUE(core.permission_sets.empty());
    EXPECT_FALSE(core.global_scope_schema.has_value());
    ASSERT_TRUE(core.default_set.has_value());
    std::vector<std::string> const expected{
        "core:path:default",      "core:event:default", "core:window:default",
        "core:webview:default",   "core:app:default",   "core:image:default",
        "core:resources:default", "core:menu:default",  "core:tray:default"};
    EXPECT_EQ(core.default_set->permissions, expected);
}

TEST(DefaultSets, are_separate_fields_with_a_present_empty_description) {
    for (auto const& [key, m] : manifests()) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(m.default_set.has_value());
        EXPECT_EQ(m.default_set->identifier, "default");
        // The description is a plain value whose empty text is expected, unlike the permissions'
        // optional description, which must be absent.
        EXPECT_TRUE(m.default_set->description.empty());
        EXPECT_TRUE(m.permission_sets.empty());
        // The default set lives only in default_set and must not also appear under "default" in
        // permission_sets.
        EXPECT_EQ(m.permission_sets.find("default"), m.permission_sets.end());
        EXPECT_FALSE(m.global_scope_schema.has_value());
    }
}

TEST(DefaultSets, name_allow_permissions_of_their_own_manifest_once_each) {
    for (auto const& [key, m] : manifests()) {
        // The umbrella's entries name other manifests' sets, not its own permissions, so it is
        // left out.
        if (key == "core")
            continue;
        SCOPED_TRACE(key);
        auto const& entries = m.default_set->permissions;
        // Equal sizes of the vector and its set show no entry is listed twice.
        EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()).size(), entries.size());
        for (std::string const& entry : entries) {
            SCOPED_TRACE(entry);
            auto it = m.permissions.find(entry);
            ASSERT_NE(it, m.permissions.end());
            EXPECT_EQ(it->second.allowed_commands.size(), 1u);
            EXPECT_TRUE(it->second.denied_commands.empty());
        }
    }
}

// Each row names an index in a default set's stored vector; for "core:image" the stored order
// begins allow-new, allow-from-bytes, while the permission map walks allow-from-bytes first.
struct StoredPosition {
    std::string_view key;
    std::size_t index;
    std::string_view entry;
};

// Places in the stored order that differ from the permission map's order.
constexpr StoredPosition stored_positions[] = {
    {"core:app", 2, "allow-shell-version"},
    {"core:image", 0, "allow-new"},
    {"core:image", 1, "allow-from-bytes"},
    {"core:menu", 9, "allow-create-default"},
    {"core:menu", 17, "allow-set-as-windows-menu-for-nsapp"},
    {"core:menu", 18, "allow-set-as-help-menu-for-nsapp"},
    {"core:tray", 0, "allow-new"},
    {"core:tray", 1, "allow-get-by-id"},
    {"core:tray", 5, "allow-set-tooltip"},
    {"core:tray", 6, "allow-set-title"},
    {"core:window", 15, "allow-is-visible"},
    {"core:window", 16, "allow-is-enabled"},
    {"core:window", 25, "allow-activity-name"},
};

TEST(DefaultSets, keep_their_own_stored_order) {
    for (StoredPosition const& row : stored_positions) {
        SCOPED_TRACE(std::string(row.key) + " " + std::string(row.entry));
        auto const& entries = manifest(row.key).default_set->permissions;
        // Checked before indexing, so a row beyond a set's size fails instead of reading past the
        // vector.
        ASSERT_LT(row.index, entries.size());
        EXPECT_EQ(entries[row.index], row.entry);
    }
}

// The umbrella's nine core default sets hold 102-9-1 = 92 entries, each allowing one command, so
// 92 distinct keys are reached.
TEST(DefaultSets, umbrella_reaches_exactly_92_commands) {
    std::set<std::string> const reached = commands_reached_from_umbrella(manifests());
    EXPECT_EQ(reached.size(), 92u);
    for (std::string_view command :
         {"plugin:app|shell_version", "plugin:event|emit_to", "plugin:resources|close",
          "plugin:tray|new", "plugin:image|new", "plugin:menu|new", "plugin:window|title",
          "plugin:window|internal_toggle_maximize", "plugin:window|activity_name",
          "plugin:webview|internal_toggle_devtools", "plugin:webview|webview_size"})
        EXPECT_TRUE(reached.contains(std::string(command))) << command;
    // None of these may be reached; "plugin:log|log" stays out because the umbrella names no log
    // set.
    for (std::string_view command :
         {"plugin:app|app_hide", "plugin:app|default_window_icon", "plugin:window|close",
          "plugin:window|set_title", "plugin:window|toggle_maximize",
          "plugin:window|set_badge_label", "plugin:webview|set_webview_size",
          "plugin:webview|print", "plugin:log|log"})
        EXPECT_FALSE(reached.contains(std::string(command))) << command;
}

// An identifier used in several manifests, the command it allows there, and whether that
// manifest's default set lists it.
struct SharedIdentifier {
    std::string_view identifier;
    std::string_view key;
    std::string_view command;
    bool in_default_set;
};

constexpr SharedIdentifier shared_identifiers[] = {
    {"allow-new", "core:image", "new", true},
    {"allow-new", "core:menu", "new", true},
    {"allow-new", "core:tray", "new", true},
    {"allow-set-icon", "core:menu", "set_icon", true},
    {"allow-set-icon", "core:tray", "set_icon", true},
    {"allow-set-icon", "core:window", "set_icon", false},
    {"allow-close", "core:resources", "close", true},
    {"allow-close", "core:window", "close", false},
    {"allow-set-title", "core:tray", "set_title", true},
    {"allow-set-title", "core:window", "set_title", false},
};

TEST(Permissions, shared_identifiers_are_records_of_each_manifest_of_its_own) {
    std::set<Permission const*> records;
    for (SharedIdentifier const& row : shared_identifiers) {
        SCOPED_TRACE(std::string(row.key) + " " + std::string(row.identifier));
        Manifest const& m = manifest(row.key);
        auto it = m.permissions.find(row.identifier);
        ASSERT_NE(it, m.permissions.end());
        // insert returns false for an address already seen, so two manifests sharing one record
        // would fail here.
        EXPECT_TRUE(records.insert(&it->second).second);
        EXPECT_EQ(it->second.allowed_commands, std::vector<std::string>{std::string(row.command)});
        auto const& entries = m.default_set->permissions;
        bool const listed =
            std::find(entries.begin(), entries.end(), row.identifier) != entries.end();
        // The same identifier can be in one manifest's default set and not another's, e.g.
        // allow-close for core:resources but not core:window.
        EXPECT_EQ(listed, row.in_default_set);
    }
}

} // namespace
