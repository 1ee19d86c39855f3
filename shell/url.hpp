#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

/// Why an address does not parse.
struct UrlError {
    std::string message;
};
inline std::string describe(UrlError const& error) { return error.message; }

/// An absolute address, parsed by GLib's RFC 3986 parser and kept in its normalised text form.
class Url {
public:
    static std::expected<Url, UrlError> parse(std::string_view text);

    std::string const& str() const noexcept { return m_text; }
    std::string const& scheme() const noexcept { return m_scheme; }
    std::string const& host() const noexcept { return m_host; }
    std::optional<std::uint16_t> port() const noexcept { return m_port; }
    std::string const& path() const noexcept { return m_path; }
    std::optional<std::string> const& query() const noexcept { return m_query; }

    friend bool operator==(Url const&, Url const&) = default;

private:
    Url() = default;
    std::string m_text;
    std::string m_scheme;
    std::string m_host;
    std::optional<std::uint16_t> m_port;
    std::string m_path;
    std::optional<std::string> m_query;
};

} // namespace shell
