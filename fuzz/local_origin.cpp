// The local origin is accepted only as written exactly ("app://localhost", no port, no user
// information, host not escaped or in another case), and any path on it reaches the shell as
// the bytes the page escaped.
#include "fuzz/check.hpp"

#include "shell/glib.hpp"
#include "shell/local_origin.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// GLib's split, without decoding anything, as an oracle independent of the shell's check.
bool names_exact_local_origin(std::string const& uri) {
    shell::GOwnedText scheme;
    shell::GOwnedText userinfo;
    shell::GOwnedText host;
    int port = -1;
    bool const split =
        g_uri_split(uri.c_str(), G_URI_FLAGS_ENCODED, shell::out(scheme), shell::out(userinfo),
                    shell::out(host), &port, nullptr, nullptr, nullptr, nullptr);
    return split && scheme && std::string_view(scheme.get()) == shell::local_scheme && !userinfo &&
           host && std::string_view(host.get()) == "localhost" && port == -1;
}

std::string escaped(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (g_ascii_isalnum(c) || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

// Other origins, each one spelling away from the local one.
constexpr std::array<std::string_view, 9> other_origins{
    "app://localhost:80", "app://localhost:",      "app://LOCALHOST",
    "APP://localhost",    "app://user@localhost",  "app://localhost.",
    "app://local%68ost",  "app://localhost.other", "https://localhost",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const input(reinterpret_cast<char const*>(data), size);

    // The input as a whole request address.
    std::string const uri(input);
    if (auto const path = shell::local_request_path(uri)) {
        fuzz::require(uri.find('\0') == std::string::npos, "an address holding NUL is refused");
        fuzz::require(names_exact_local_origin(uri), "only the exact local origin is accepted");
        fuzz::require(path->find('\0') == std::string::npos, "an accepted path holds no NUL");
    }

    // The input as the escaped path of a request on the local origin and on others.
    std::string const path = "/" + escaped(input);
    auto const local = shell::local_request_path(std::string(shell::local_origin) + path);
    if (input.find('\0') != std::string_view::npos) {
        fuzz::require(!local && local.error().kind == shell::LocalError::Kind::InvalidPath,
                      "an escaped NUL in the path is refused as an invalid path");
    } else {
        fuzz::require(local.has_value(), "any other path on the local origin is accepted");
        // Escaping "/" too keeps the path one segment; an escaped dot is still a dot, so "."
        // and ".." are the dot segments that the parser removes.
        bool const dot_segment = input == "." || input == "..";
        fuzz::require(*local == (dot_segment ? "/" : "/" + uri),
                      "the path arrives decoded to the bytes escaped");
    }
    for (auto const origin : other_origins) {
        auto const other = shell::local_request_path(std::string(origin) + path);
        fuzz::require(!other && other.error().kind == shell::LocalError::Kind::NotLocalOrigin,
                      "another origin's request is refused as not the local origin");
    }
    return 0;
}
