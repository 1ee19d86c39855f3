// The access check's rules that the program's own grant does not exercise: denials, remote
// grants, web-view patterns and the own-command check.
#include "shell/acl/authority.hpp"
#include "support/glob.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace shell::acl;

// Dereferences the compile result without checking it, so this helper is only for the fixed,
// known-good patterns written in this file.
support::GlobPattern glob(std::string_view source) {
    return std::move(*support::GlobPattern::compile(source));
}

// An empty window or web-view string adds no pattern of that kind. For example,
// entry(LocalContext{}, "", "view-*") carries only a web-view pattern, and the by_webview rows
// show that such an entry ignores the window label.
GrantEntry entry(PageContext context, std::string_view window, std::string_view webview = {}) {
    GrantEntry command{.page = std::move(context),
                       .window_patterns = {},
                       .webview_patterns = {},
                       .scope_reference = {}};
    if (!window.empty())
        command.window_patterns.push_back(glob(window));
    if (!webview.empty())
        command.webview_patterns.push_back(glob(webview));
    return command;
}

// Appends rather than replaces, so calling it twice with one key gives that key several entries,
// as "plugin:a|both" gets a local and a remote one.
void grant(OrderedMap<std::vector<GrantEntry>>& map, std::string key, GrantEntry command) {
    map[std::move(key)].push_back(std::move(command));
}

// The third constructor argument lists "plugin:channel|fetch". The channel rows pass with zero
// entries even though denied_commands holds a "*" denial for that key, so that list is decided
// before either table.
RuntimeAuthority authority(bool own_command_check) {
    ResolvedGrant resolved_grant;
    grant(resolved_grant.allowed_commands, "plugin:a|local", entry(LocalContext{}, "main"));
    grant(resolved_grant.allowed_commands, "plugin:a|remote",
          entry(RemoteContext{glob("https://*.example.com/*")}, "main"));
    grant(resolved_grant.allowed_commands, "plugin:a|by_webview",
          entry(LocalContext{}, "", "view-*"));
    // "w[0-9]" matches exactly one digit after "w", so "w1" and "w2" match and "w10" does not.
    grant(resolved_grant.allowed_commands, "plugin:a|both", entry(LocalContext{}, "w[0-9]"));
    // Second entry under the same key. A remote caller on window w2 matches only this one, which
    // is why that row expects 1 entry, not 2.
    grant(resolved_grant.allowed_commands, "plugin:a|both",
          entry(RemoteContext{glob("*")}, "w[0-9]"));
    // Allowed from every window, but the denial on the next line takes "main" back. The "other"
    // window still passes with this single entry.
    grant(resolved_grant.allowed_commands, "plugin:a|denied", entry(LocalContext{}, "*"));
    grant(resolved_grant.denied_commands, "plugin:a|denied", entry(LocalContext{}, "main"));
    grant(resolved_grant.denied_commands, "plugin:channel|fetch", entry(LocalContext{}, "*"));
    // A name without the "plugin:" prefix. With the own-command check on, it passes only where
    // this grant matches, so "main" passes and "other" is refused.
    grant(resolved_grant.allowed_commands, "own_granted", entry(LocalContext{}, "main"));
    grant(resolved_grant.allowed_commands, "own_remote", entry(RemoteContext{glob("*")}, "*"));
    resolved_grant.own_command_check = own_command_check;
    return RuntimeAuthority({}, std::move(resolved_grant), {"plugin:channel|fetch"});
}

// `entries` is the expected length of the entry list a passing decision carries. It is zero where
// the call passes without any table entry, as with the channel fetch and the ungranted "own"
// command.
struct Case {
    std::string_view command;
    bool local;
    std::string_view url;
    std::string_view window;
    std::string_view webview;
    bool own_command_check;
    bool passes;
    std::size_t entries;
};

constexpr Case cases[] = {
    {"plugin:a|local", true, "app://localhost/", "main", "main", false, true, 1},
    {"plugin:a|local", false, "https://x.example.com/", "main", "main", false, false, 0},
    // A remote context accepts remote pages whose address its pattern matches, never local ones.
    {"plugin:a|remote", false, "https://x.example.com/page", "main", "main", false, true, 1},
    {"plugin:a|remote", false, "https://example.org/page", "main", "main", false, false, 0},
    {"plugin:a|remote", true, "https://x.example.com/page", "main", "main", false, false, 0},
    // A web-view pattern alone lets a call through from any window.
    {"plugin:a|by_webview", true, "app://localhost/", "anything", "view-1", false, true, 1},
    {"plugin:a|by_webview", true, "app://localhost/", "view-1", "other", false, false, 0},
    // The entries that apply travel with the call.
    {"plugin:a|both", true, "app://localhost/", "w1", "w1", false, true, 1},
    {"plugin:a|both", false, "http://127.0.0.1/", "w2", "w2", false, true, 1},
    {"plugin:a|both", false, "http://127.0.0.1/", "w10", "w10", false, false, 0},
    // A denial refuses where it applies, before any grant; elsewhere the grant holds.
    {"plugin:a|denied", true, "app://localhost/", "main", "main", false, false, 0},
    {"plugin:a|denied", true, "app://localhost/", "other", "other", false, true, 1},
    // The channel fetch passes whatever the tables say.
    {"plugin:channel|fetch", true, "app://localhost/", "main", "main", true, true, 0},
    {"plugin:channel|fetch", false, "http://127.0.0.1/", "x", "x", true, true, 0},
    // The application's own commands.
    {"own", true, "app://localhost/", "main", "main", false, true, 0},
    {"own", true, "app://localhost/", "main", "main", true, false, 0},
    {"own", false, "http://127.0.0.1/", "main", "main", false, false, 0},
    {"own_granted", true, "app://localhost/", "main", "main", true, true, 1},
    {"own_granted", true, "app://localhost/", "other", "other", true, false, 0},
    {"own_remote", false, "http://127.0.0.1/", "x", "x", false, true, 1},
};

// Builds both authorities once. Each row picks one by its own_command_check flag instead of
// rebuilding the tables per row.
TEST(RuntimeAuthority, decides_by_context_window_webview_denial_and_own_command_check) {
    RuntimeAuthority const plain = authority(false);
    RuntimeAuthority const checked = authority(true);
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::string(c.url) + " " +
                     std::string(c.window) + " " + std::string(c.webview) +
                     (c.own_command_check ? " own-command check" : ""));
        shell::Caller caller{.window_label = std::string(c.window),
                             .webview_label = std::string(c.webview),
                             .local = c.local,
                             .url = std::string(c.url)};
        auto decision = (c.own_command_check ? checked : plain).check(c.command, caller);
        // ASSERT rather than EXPECT, so a wrong outcome stops before the dereference or error()
        // below touches the wrong alternative.
        ASSERT_EQ(decision.has_value(), c.passes);
        if (c.passes)
            EXPECT_EQ(decision->size(), c.entries);
        else
            EXPECT_EQ(decision.error(),
                      "Command " + std::string(c.command) + " not allowed by ACL");
    }
}

} // namespace
