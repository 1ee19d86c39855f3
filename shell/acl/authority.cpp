/*
 * Decides whether a script-bridge call may run. Open commands pass with no grant entries, and any
 * deny entry that applies refuses the call. Otherwise the allow entries that apply are returned.
 * An entry applies when its page context matches the caller's kind of origin and at least one of
 * its web-view or window label patterns matches. A plug-in command with no applying allow entry is
 * refused. The application's own commands pass only for local callers, and only while
 * own_command_check is off.
 */
#include "shell/acl/authority.hpp"

#include <algorithm>
#include <utility>

namespace shell::acl {

namespace {

bool context_matches(PageContext const& context, Caller const& caller) {
    if (std::holds_alternative<LocalContext>(context))
        return caller.local;
    // A remote context never matches a local caller, even when its address pattern would accept
    // that caller's url.
    return !caller.local && std::get<RemoteContext>(context).url.matches(caller.url);
}

bool any_matches(std::vector<support::GlobPattern> const& patterns, std::string_view label) {
    return std::ranges::any_of(patterns, [&](auto const& p) { return p.matches(label); });
}

bool applies(GrantEntry const& entry, Caller const& caller) {
    return context_matches(entry.page, caller) &&
           (any_matches(entry.webview_patterns, caller.webview_label) ||
            any_matches(entry.window_patterns, caller.window_label));
}

Grants applying(OrderedMap<std::vector<GrantEntry>> const& map, std::string_view command,
                Caller const& caller) {
    Grants grants;
    if (auto it = map.find(command); it != map.end())
        for (auto const& entry : it->second)
            if (applies(entry, caller))
                grants.push_back(&entry);
    return grants;
}

} // namespace

RuntimeAuthority::RuntimeAuthority(ManifestMap manifests, ResolvedGrant grant,
                                   std::vector<std::string> open_commands)
    : m_manifests(std::move(manifests))
    , m_grant(std::move(grant))
    , m_open_commands(std::move(open_commands)) {}

std::expected<Grants, std::string> RuntimeAuthority::check(std::string_view command,
                                                           Caller const& caller) const {
    if (std::ranges::find(m_open_commands, command) != m_open_commands.end())
        return Grants{};
    // Deny wins: one applying deny entry refuses the call even when allow entries for the same
    // command also apply.
    if (!applying(m_grant.denied_commands, command, caller).empty())
        return std::unexpected(not_allowed(command));
    auto grants = applying(m_grant.allowed_commands, command, caller);
    if (!grants.empty())
        return grants;
    // Commands named with the plug-in prefix have no fallback: without an applying allow entry
    // they are refused for local pages too.
    if (command.starts_with(plugin_prefix))
        return std::unexpected(not_allowed(command));
    // The application's own commands: open to local pages unless it keeps a grant for them.
    if (!caller.local || m_grant.own_command_check)
        return std::unexpected(not_allowed(command));
    // The grants here are empty: an allowed own command from a local page carries no entries.
    return grants;
}

std::string not_allowed(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

} // namespace shell::acl
