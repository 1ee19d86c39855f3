#include "shell/url.hpp"

#include <glib.h>

#include <memory>

namespace shell {

namespace {

struct UriDeleter {
    void operator()(GUri* uri) const noexcept { g_uri_unref(uri); }
};
struct CharDeleter {
    void operator()(char* text) const noexcept { g_free(text); }
};

std::string text_or_empty(char const* text) { return text ? std::string(text) : std::string(); }

} // namespace

std::expected<Url, UrlError> Url::parse(std::string_view text) {
    std::string owned(text);
    GError* error = nullptr;
    std::unique_ptr<GUri, UriDeleter> uri(g_uri_parse(owned.c_str(), G_URI_FLAGS_NONE, &error));
    if (!uri) {
        UrlError failure{error ? error->message : "invalid address"};
        g_clear_error(&error);
        return std::unexpected(std::move(failure));
    }
    Url url;
    std::unique_ptr<char, CharDeleter> canonical(g_uri_to_string(uri.get()));
    url.m_text = canonical.get();
    url.m_scheme = text_or_empty(g_uri_get_scheme(uri.get()));
    url.m_host = text_or_empty(g_uri_get_host(uri.get()));
    if (int port = g_uri_get_port(uri.get()); port >= 0)
        url.m_port = static_cast<std::uint16_t>(port);
    url.m_path = text_or_empty(g_uri_get_path(uri.get()));
    if (char const* query = g_uri_get_query(uri.get()))
        url.m_query = query;
    return url;
}

} // namespace shell
