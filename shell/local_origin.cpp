/*
 * Maps addresses on the local origin to asset paths and answers them. The address is checked
 * against the origin as written, its path decoded, then looked up in the assets through a fixed
 * list of fallbacks, with the content type chosen by extension from a sorted table.
 */
#include "shell/local_origin.hpp"

#include "shell/glib.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <variant>

namespace shell {

namespace {

struct MimeType {
    std::string_view extension;
    std::string_view type;
};

constexpr MimeType mime_types[] = {
    {"css", "text/css"},
    {"gif", "image/gif"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"mjs", "text/javascript"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
};
// lower_bound in mime_type_for needs the table sorted by extension; an entry out of order fails
// the build here.
static_assert(std::ranges::is_sorted(mime_types, {}, &MimeType::extension));

std::string with_one_leading_slash(std::string_view path) {
    // Strips every leading slash, then adds one; e.g. "//a/b" becomes "/a/b", and "" or "///"
    // becomes "/".
    path.remove_prefix(std::min(path.find_first_not_of('/'), path.size()));
    std::string normalised = "/";
    normalised += path;
    return normalised;
}

} // namespace

std::expected<std::string, LocalError> local_request_path(std::string_view uri) {
    // The origin is compared as written: GLib's parser would decode an escaped host, accept
    // any case and drop an empty port, each of which names another origin to the web view.
    auto const rest = uri.substr(std::min(uri.size(), local_origin.size()));
    if (!uri.starts_with(local_origin) ||
        (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#'))
        return std::unexpected(
            LocalError{LocalError::Kind::NotLocalOrigin, "not the local origin"});
    auto invalid = [] {
        return std::unexpected(
            LocalError{LocalError::Kind::InvalidPath, "invalid path on the local origin"});
    };
    // GLib reads a C string: a NUL would cut the address short and serve another path.
    if (uri.find('\0') != std::string_view::npos)
        return invalid();
    std::string const text(uri);
    // G_URI_FLAGS_ENCODED keeps the path's escapes, so they are decoded once, below.
    GOwnedUri parsed(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr));
    if (!parsed)
        return invalid();
    // Escapes that decode to NUL are refused; the path is a key into the assets, never a file.
    GOwnedText decoded(g_uri_unescape_string(g_uri_get_path(parsed.get()), nullptr));
    if (!decoded)
        return invalid();
    return std::string(decoded.get());
}

std::string local_url(std::string_view path) {
    std::string url(local_origin);
    if (!path.starts_with('/'))
        url += '/';
    url += path;
    return url;
}

std::string start_address(WindowAddress const& address) {
    if (auto const* external = std::get_if<ExternalAddress>(&address))
        return external->url.str();
    return local_url(std::get<LocalPage>(address).path);
}

std::string_view mime_type_for(std::string_view path) noexcept {
    // Without a '/', npos + 1 wraps to 0 and the whole path is the name; a dot only in a folder,
    // as in "/a.d/file", gives the default type.
    auto name = path.substr(path.find_last_of('/') + 1);
    auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return "application/octet-stream";
    // Lower-cased in ASCII before lookup, so "LOGO.PNG" gets "image/png"; a name ending in '.' has
    // an empty extension and gets the default type.
    std::string extension(name.substr(dot + 1));
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    });
    auto it =
        std::ranges::lower_bound(mime_types, std::string_view(extension), {}, &MimeType::extension);
    if (it == std::end(mime_types) || it->extension != extension)
        return "application/octet-stream";
    return it->type;
}

std::optional<LocalResponse> serve_local(Assets const& assets, std::string_view path) {
    std::string const base(path);
    // Only leading slashes are collapsed: for "/docs/" the candidates normalise to "/docs/",
    // "/docs/.html", "/docs//index.html" and "/index.html".
    std::array const candidates{base, base + ".html", base + "/index.html",
                                std::string("index.html")};
    for (auto const& candidate : candidates) {
        auto normalised = with_one_leading_slash(candidate);
        if (auto bytes = assets.get(normalised))
            return LocalResponse{std::move(*bytes), mime_type_for(normalised)};
    }
    return std::nullopt;
}

std::expected<LocalResponse, LocalError> serve_local_request(Assets const& assets,
                                                             std::string_view uri) {
    auto path = local_request_path(uri);
    if (!path)
        return std::unexpected(std::move(path.error()));
    if (auto response = serve_local(assets, *path))
        return std::move(*response);
    return std::unexpected(
        LocalError{LocalError::Kind::NotFound, "no such file on the local origin"});
}

} // namespace shell
