#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

class App;

/// A content-security hash of a page's scripts or styles, borrowed from constant data.
struct CspHash {
    enum class Kind { Script, Style };
    Kind kind;
    std::string_view hash;
};

/// The application's built-in files, as the local origin serves them.
class Assets {
public:
    virtual ~Assets() = default;

    /// Called once, when the event loop is ready and the windows exist.
    virtual void setup(App& app) = 0;
    /// The decoded file stored under exactly `path`, or absent.
    virtual std::optional<std::vector<std::uint8_t>> get(std::string_view path) const = 0;
    /// Every stored path with its stored (encoded) bytes, in stored order.
    virtual std::vector<std::pair<std::string_view, std::span<std::uint8_t const>>>
    list() const = 0;
    /// The global hashes, then those of the page at `path`.
    virtual std::vector<CspHash> csp_hashes(std::string_view path) const = 0;
};

} // namespace shell
