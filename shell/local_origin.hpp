#pragma once

#include "shell/assets.hpp"
#include "shell/window_config.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

/// The shell's own custom scheme and its one origin: pages there are local.
inline constexpr std::string_view local_scheme = "app";
inline constexpr std::string_view local_origin = "app://localhost";

/// A file answered on the local origin.
struct LocalResponse {
    std::vector<std::uint8_t> body;
    std::string_view mime_type;
};

/// Why a request on the local scheme gets no file.
struct LocalError {
    enum class Kind { NotLocalOrigin, InvalidPath, NotFound };
    Kind kind;
    std::string message;
};
inline std::string describe(LocalError const& error) { return error.message; }

/// The decoded path of a request for `uri`, when it names exactly the local origin as written
/// (the local scheme and host, no escapes in the host, no port, no user information) and its
/// path decodes to a text without NUL.
std::expected<std::string, LocalError> local_request_path(std::string_view uri);

/// The address of `path` on the local origin.
std::string local_url(std::string_view path);

/// The address a window's web view loads first: an external address as it is, a local page on
/// the local origin.
std::string start_address(WindowAddress const& address);

/// The content type of a file, by its extension.
std::string_view mime_type_for(std::string_view path) noexcept;

/// Answers a local request for `path` from the assets: the exact path, then path + ".html",
/// path + "/index.html", then "index.html", each with one leading "/".
std::optional<LocalResponse> serve_local(Assets const& assets, std::string_view path);

/// Answers a request for `uri` on the local scheme: the file, or why there is none.
std::expected<LocalResponse, LocalError> serve_local_request(Assets const& assets,
                                                             std::string_view uri);

} // namespace shell
