#include "capabilities/grant.hpp"

#include "capabilities/manifests.hpp"
#include "shell/plugins/channel.hpp"
#include "support/glob.hpp"
#include "support/panic.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane {

namespace {

// The commands of the core plug-ins' default sets, in ascending byte order: the order in which
// they are inserted and in which the map walks them.
constexpr std::array<std::string_view, 92> granted_commands{
    // app (8)
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|shell_version",
    "plugin:app|supports_multiple_windows",
    "plugin:app|version",
    // event (4)
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    // image (5)
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    // menu (22)
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    // path (8)
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    // resources (1)
    "plugin:resources|close",
    // tray (12)
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    // webview (4)
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    // window (28)
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|theme",
    "plugin:window|title",
};

static_assert(capabilities::is_sorted_unique(granted_commands));

// The grant is data of its own, but it must be what the umbrella manifest's default set reaches:
// the commands that the default sets it names allow.

/// One command that a default set named by the umbrella allows.
struct ReachedCommand {
    std::string_view plugin; // "window" for the manifest "core:window"
    std::string_view command;
};

constexpr std::string_view core_prefix = "core:";

template <typename Visit>
constexpr void visit_reached_commands(Visit visit) {
    for (std::string_view set : capabilities::core::default_set) {
        // An empty optional here stops constant evaluation, so the static_assert below fails.
        // NOLINTNEXTLINE(bugprone-unchecked-optional-access)
        capabilities::ManifestData const manifest = *capabilities::referenced_manifest(set);
        for (std::string_view entry : manifest.default_set)
            visit(ReachedCommand{manifest.key.substr(core_prefix.size()),
                                 capabilities::allowed_command(manifest, entry)});
    }
}

constexpr std::size_t reached_command_count() {
    std::size_t count = 0;
    visit_reached_commands([&](ReachedCommand) { ++count; });
    return count;
}

constexpr auto reached_commands() {
    std::array<ReachedCommand, reached_command_count()> reached{};
    std::size_t next = 0;
    visit_reached_commands([&](ReachedCommand command) { reached[next++] = command; });
    return reached;
}

/// Compares `key` with the grant key "plugin:<plugin>|<command>" of `reached` byte by byte,
/// unsigned, as the grant's order does, without building that key.
constexpr int compare_key(std::string_view key, ReachedCommand reached) {
    constexpr std::string_view scheme = "plugin:";
    std::size_t const bar = scheme.size() + reached.plugin.size();
    std::size_t const size = bar + 1 + reached.command.size();
    for (std::size_t i = 0; i < key.size() && i < size; ++i) {
        char const expected = i < scheme.size() ? scheme[i]
                              : i < bar         ? reached.plugin[i - scheme.size()]
                              : i == bar        ? '|'
                                                : reached.command[i - bar - 1];
        auto const a = static_cast<unsigned char>(key[i]);
        auto const b = static_cast<unsigned char>(expected);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return key.size() < size ? -1 : key.size() > size ? 1 : 0;
}

// Each reached command finds a key of its own and there are as many of each, so the keys are
// exactly the reached commands; being sorted, they are in the order the map walks them.
constexpr bool grant_is_what_the_umbrella_reaches() {
    constexpr auto reached = reached_commands();
    if (reached.size() != granted_commands.size())
        return false;
    std::array<bool, granted_commands.size()> found{};
    for (ReachedCommand command : reached) {
        std::size_t low = 0;
        std::size_t high = granted_commands.size();
        while (low < high) {
            std::size_t const middle = low + (high - low) / 2;
            int const order = compare_key(granted_commands[middle], command);
            if (order == 0) {
                if (found[middle])
                    return false;
                found[middle] = true;
                break;
            }
            if (order < 0)
                low = middle + 1;
            else
                high = middle;
        }
        if (low == high)
            return false;
    }
    return true;
}

static_assert(grant_is_what_the_umbrella_reaches(),
              "the grant must list exactly the commands the umbrella's default sets allow");

} // namespace

shell::acl::RuntimeAuthority build_authority(shell::acl::ManifestMap manifests,
                                             std::string_view window_pattern,
                                             std::source_location where) {
    using namespace shell::acl;
    OrderedMap<std::vector<GrantEntry>> allowed;
    for (std::string_view command : granted_commands) {
        GrantEntry entry{.page = LocalContext{},
                         .window_patterns = {},
                         .webview_patterns = {},
                         .scope_reference = {}};
        entry.window_patterns.push_back(
            support::unwrap(support::GlobPattern::compile(window_pattern), where));
        std::vector<GrantEntry> entries;
        entries.push_back(std::move(entry));
        // The keys are distinct, so no earlier list comes back.
        insert(allowed, std::string(command), std::move(entries));
    }
    ResolvedGrant resolved{
        .allowed_commands = std::move(allowed),
        .denied_commands = {},
        .command_scope = {},
        .global_scope = {},
        .own_command_check = false,
    };
    // Native code hands channels to a web view; reading them needs no grant.
    return RuntimeAuthority(std::move(manifests), std::move(resolved),
                            {std::string(shell::plugins::channel_fetch_command)});
}

} // namespace tolvane
