#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace support::semver {

/// One dot-separated pre-release identifier: a number or an alphanumeric text.
using Identifier = std::variant<std::uint64_t, std::string>;

/// A SemVer 2.0.0 version.
struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<Identifier> pre;
    std::vector<std::string> build;

    /// Precedence order; build metadata takes no part in it.
    friend std::strong_ordering operator<=>(Version const& a, Version const& b);
    friend bool operator==(Version const& a, Version const& b) { return (a <=> b) == 0; }
};

/// Why a version text does not parse.
struct Error {
    std::string message;
};
inline std::string describe(Error const& error) { return error.message; }

std::expected<Version, Error> parse(std::string_view text);

/// The canonical text, "1.2.3-rc.1+build.5".
std::string to_string(Version const& version);

} // namespace support::semver
