#pragma once

#include "shell/assets.hpp"
#include "shell/runtime.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace shell {

/// The shell's own custom scheme and the one host it serves: pages there are local.
inline constexpr std::string_view local_scheme = "app";
inline constexpr std::string_view local_host = "localhost";
inline constexpr std::string_view local_origin = "app://localhost";

/// The decoded path of a request for `uri`, when it names exactly the local origin as written:
/// the local scheme and host, no escapes in the host, no port, no user information.
std::optional<std::string> local_request_path(std::string_view uri);

/// The content type of a file, by its extension.
std::string_view mime_type_for(std::string_view path) noexcept;

/// Answers a local request for `path` from the assets: the exact path, then path + ".html",
/// path + "/index.html", then "index.html", each with one leading "/".
std::optional<LocalResponse> serve_local(Assets const& assets, std::string_view path);

} // namespace shell
