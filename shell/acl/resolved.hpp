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
using ExecutionContext = std::variant<LocalContext, RemoteContext>;

/// One grant of a command: to which pages, windows and web views.
struct ResolvedCommand {
    ExecutionContext context;
    std::vector<support::GlobPattern> windows;
    std::vector<support::GlobPattern> webviews;
    std::optional<std::uint64_t> scope_id;
};

struct ResolvedScope {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

/// The commands granted and denied, by full command name ("plugin:window|title").
struct Resolved {
    OrderedMap<std::vector<ResolvedCommand>> allowed_commands;
    OrderedMap<std::vector<ResolvedCommand>> denied_commands;
    OrderedMap<ResolvedScope> command_scope;
    OrderedMap<ResolvedScope> global_scope;
    bool has_app_acl = false;
};

} // namespace shell::acl
