/*
 * Parses SemVer text with a single-pass cursor parser, orders versions by SemVer precedence and
 * prints them back. Parser::version reads the three core numbers, then an optional "-" pre-release
 * list and an optional "+" build list, and requires the whole text to be consumed. Each step
 * advances the shared m_at and returns at the first error. Purely numeric pre-release identifiers
 * become numbers, while build identifiers stay text.
 */
#include "support/semver.hpp"

#include "support/hex.hpp"

#include <algorithm>
#include <limits>
#include <tuple>

namespace support::semver {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// A byte as the error text shows it: itself when printable, else a \xNN escape.
std::string show(char c) {
    auto const byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f)
        return std::string(1, c);
    // Example: a tab, byte 0x09, shows as "\x09", its high and low nibbles looked up in
    // hex_digits.
    return std::string{'\\', 'x', hex_digits[byte >> 4], hex_digits[byte & 0xf]};
}

Error unexpected(std::string_view text, std::size_t at, std::string_view while_parsing) {
    // Points at what the parser hit: an end-of-input message past the text, else the offending
    // byte.
    if (at >= text.size())
        return {"unexpected end of input while parsing " + std::string(while_parsing)};
    return {"unexpected character \"" + show(text[at]) + "\" while parsing " +
            std::string(while_parsing)};
}

// Digits only, no leading zero, within 64 bits.
std::expected<std::uint64_t, Error> parse_number(std::string_view digits, std::string_view what) {
    // "0" alone passes; "01" is rejected before any digit is read.
    if (digits.size() > 1 && digits.front() == '0')
        return std::unexpected(Error{"invalid leading zero in " + std::string(what)});
    std::uint64_t value = 0;
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    for (char c : digits) {
        auto const digit = static_cast<std::uint64_t>(c - '0');
        // Checked before multiplying: "18446744073709551615" parses to the maximum, while
        // "18446744073709551616" fails at its last digit because 1844674407370955161 exceeds (max
        // - 6) / 10.
        if (value > (max - digit) / 10)
            return std::unexpected(Error{"value of " + std::string(what) + " exceeds 64 bits"});
        value = value * 10 + digit;
    }
    return value;
}

class Parser {
public:
    explicit Parser(std::string_view text)
        : m_text(text) {}

    std::expected<Version, Error> version() {
        if (m_text.empty())
            return std::unexpected(Error{"empty string, expected a semantic version"});
        Version v;
        auto major = core_number("major version number", '.');
        if (!major)
            return std::unexpected(major.error());
        auto minor = core_number("minor version number", '.');
        if (!minor)
            return std::unexpected(minor.error());
        auto patch = core_number("patch version number", 0);
        if (!patch)
            return std::unexpected(patch.error());
        v.major = *major;
        v.minor = *minor;
        v.patch = *patch;

        // peek gives '\0' past the end, so a version with no suffix skips both blocks and reaches
        // the final check with m_at at the end.
        if (peek() == '-') {
            ++m_at;
            auto pre = identifiers("pre-release identifier", Kind::PreRelease);
            if (!pre)
                return std::unexpected(pre.error());
            for (auto& id : *pre) {
                // Numeric identifiers go through parse_number, so "rc.01" fails on the leading
                // zero and "rc.1" stores the number 1; mixed ones such as "1a" stay text.
                if (std::ranges::all_of(id, is_digit)) {
                    auto number = parse_number(id, "pre-release identifier");
                    if (!number)
                        return std::unexpected(number.error());
                    v.pre.emplace_back(*number);
                } else {
                    v.pre.emplace_back(std::move(id));
                }
            }
        }
        if (peek() == '+') {
            ++m_at;
            auto build = identifiers("build metadata", Kind::Build);
            if (!build)
                return std::unexpected(build.error());
            // Build identifiers get no numeric check, so "+001" is accepted and kept as written.
            v.build = std::move(*build);
        }
        // Pre-release and build lists succeed only at the end or at "+", so leftover text can only
        // follow the patch number, as the space in "1.2.3 x".
        if (m_at < m_text.size())
            return std::unexpected(Error{"unexpected character \"" + show(m_text[m_at]) +
                                         "\" after patch version number"});
        return v;
    }

private:
    enum class Kind { PreRelease, Build };

    char peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }

    // A numeric part of major.minor.patch, then its separator (none after the patch number).
    std::expected<std::uint64_t, Error> core_number(std::string_view what, char separator) {
        std::size_t const start = m_at;
        while (m_at < m_text.size() && is_digit(m_text[m_at]))
            ++m_at;
        // No digits at all, as in "v1" or "1..2", reports the byte found there or the end of
        // input.
        if (m_at == start)
            return std::unexpected(unexpected(m_text, m_at, what));
        auto number = parse_number(m_text.substr(start, m_at - start), what);
        if (!number)
            return number;
        if (separator != 0) {
            if (peek() != separator)
                return std::unexpected(unexpected(m_text, m_at, what));
            ++m_at;
        }
        return number;
    }

    // Dot-separated non-empty identifiers of [0-9A-Za-z-], up to "+" or the end.
    std::expected<std::vector<std::string>, Error> identifiers(std::string_view what, Kind kind) {
        std::vector<std::string> result;
        while (true) {
            std::size_t const start = m_at;
            while (m_at < m_text.size() && is_identifier_char(m_text[m_at]))
                ++m_at;
            // An empty segment, as in "1.2.3-" or "1.2.3-a..b", gets its own message; any other
            // byte that stops the scan is reported as unexpected.
            if (m_at == start) {
                if (m_at >= m_text.size() || m_text[m_at] == '.' || m_text[m_at] == '+')
                    return std::unexpected(
                        Error{"empty identifier segment in " + std::string(what)});
                return std::unexpected(unexpected(m_text, m_at, what));
            }
            result.emplace_back(m_text.substr(start, m_at - start));
            char const next = peek();
            if (next == '.') {
                ++m_at;
                continue;
            }
            // Only the pre-release list may end at "+", handing over to build metadata; a second
            // "+" inside build metadata is an error.
            if (next == 0 || (next == '+' && kind == Kind::PreRelease))
                return result;
            return std::unexpected(unexpected(m_text, m_at, what));
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// Numeric identifiers rank below alphanumeric ones; each kind compares in its own way.
std::strong_ordering compare(Identifier const& a, Identifier const& b) {
    // The number is variant index 0, so numeric identifiers rank lower: "1" sorts before "alpha".
    if (a.index() != b.index())
        return a.index() <=> b.index();
    if (auto const* n = std::get_if<std::uint64_t>(&a))
        return *n <=> std::get<std::uint64_t>(b);
    // Text identifiers compare byte by byte, so "beta" sorts before "rc".
    return std::get<std::string>(a).compare(std::get<std::string>(b)) <=> 0;
}

} // namespace

std::strong_ordering operator<=>(Version const& a, Version const& b) {
    if (auto c = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
        c != 0)
        return c;
    // A version without pre-release identifiers ranks above any with them.
    if (a.pre.empty() || b.pre.empty())
        return a.pre.empty() <=> b.pre.empty();
    std::size_t const common = std::min(a.pre.size(), b.pre.size());
    for (std::size_t i = 0; i < common; ++i)
        if (auto c = compare(a.pre[i], b.pre[i]); c != 0)
            return c;
    // When one list is a prefix of the other, the longer ranks higher: "1.0.0-alpha" sorts before
    // "1.0.0-alpha.1".
    return a.pre.size() <=> b.pre.size();
}

std::expected<Version, Error> parse(std::string_view text) { return Parser(text).version(); }

// Numbers print without leading zeros, which parse already rejects, so valid input comes back as
// written; build metadata is appended although ordering ignores it.
std::string to_string(Version const& version) {
    std::string text = std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' +
                       std::to_string(version.patch);
    for (std::size_t i = 0; i < version.pre.size(); ++i) {
        text += i == 0 ? '-' : '.';
        if (auto const* n = std::get_if<std::uint64_t>(&version.pre[i]))
            text += std::to_string(*n);
        else
            text += std::get<std::string>(version.pre[i]);
    }
    for (std::size_t i = 0; i < version.build.size(); ++i) {
        text += i == 0 ? '+' : '.';
        text += version.build[i];
    }
    return text;
}

} // namespace support::semver
