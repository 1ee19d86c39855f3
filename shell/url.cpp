/*
 * Parses an address with GLib and keeps GLib's rewritten form as its text, with the scheme, host,
 * port, path and query split out. An address that GLib parses but cannot write back is refused.
 */
#include "shell/url.hpp"

#include "shell/glib.hpp"

namespace shell {

namespace {

// GLib gives null for parts that are absent; those become empty strings here.
std::string text_or_empty(char const* text) { return text ? std::string(text) : std::string(); }

} // namespace

std::expected<Url, UrlError> Url::parse(std::string_view text) {
    std::string owned(text);
    GOwnedError error;
    GOwnedUri uri(g_uri_parse(owned.c_str(), G_URI_FLAGS_NONE, out(error)));
    // Falls back to a fixed message when GLib leaves no error behind.
    if (!uri)
        return std::unexpected(UrlError{error ? error->message : "invalid address"});
    // GLib parses an address without a host whose path starts with "//" ("a:/..//") but cannot
    // write it back: the text would read as a host.
    char const* host = g_uri_get_host(uri.get());
    char const* path = g_uri_get_path(uri.get());
    if (!host && std::string_view(path).starts_with("//"))
        return std::unexpected(UrlError{"an address without a host has a path that starts with "
                                        "\"//\": \"" +
                                        owned + "\""});
    GOwnedText canonical(g_uri_to_string(uri.get()));
    if (!canonical)
        return std::unexpected(UrlError{"the address cannot be written back: \"" + owned + "\""});
    Url url;
    url.m_text = canonical.get();
    url.m_scheme = text_or_empty(g_uri_get_scheme(uri.get()));
    url.m_host = text_or_empty(host);
    // GLib reports a missing port as a negative number; only non-negative ones are kept.
    if (int port = g_uri_get_port(uri.get()); port >= 0)
        url.m_port = static_cast<std::uint16_t>(port);
    url.m_path = text_or_empty(path);
    if (char const* query = g_uri_get_query(uri.get()))
        url.m_query = query;
    return url;
}

} // namespace shell
