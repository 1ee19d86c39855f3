#pragma once

#include "shell/acl/ordered_map.hpp"
#include "support/glob.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace shell::acl {

/// Pages on the shell's own origin.
struct LocalContext {};
/// Remote pages whose address the pattern accepts.
struct RemoteContext {
    support::GlobPattern url;
};
/// Which pages a grant entry is for.
using PageContext = std::variant<LocalContext, RemoteContext>;

/// One grant of a command: to which pages, and to the web views or windows of which labels.
struct GrantEntry {
    PageContext page;
    std::vector<support::GlobPattern> window_patterns;
    std::vector<support::GlobPattern> webview_patterns;
    std::optional<std::uint64_t> scope_reference;
};

/// The scope values a command may be called with, and those it may not.
struct ScopeValues {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

/// The commands granted and denied, by full command name ("plugin:window|title").
struct ResolvedGrant {
    OrderedMap<std::vector<GrantEntry>> allowed_commands;
    OrderedMap<std::vector<GrantEntry>> denied_commands;
    OrderedMap<ScopeValues> command_scope;
    OrderedMap<ScopeValues> global_scope;
    /// Holds the application's own commands to the grant, from local pages too.
    bool own_command_check = false;
};

} // namespace shell::acl
