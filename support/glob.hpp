#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace support {

/// Why a glob pattern does not compile.
struct GlobError {
    std::string pattern;
    std::string message;
    std::size_t position;
};
std::string describe(GlobError const& error);

/// A compiled glob pattern: `?`, `*`, `[...]` and `[!...]` with ranges, and `\` escapes.
/// It keeps its source text.
class GlobPattern {
public:
    static std::expected<GlobPattern, GlobError> compile(std::string_view source);

    bool matches(std::string_view text) const noexcept;
    std::string const& source() const noexcept { return m_source; }

private:
    // One element of a compiled pattern.
    struct Token {
        enum class Kind { Literal, AnyChar, AnyRun, Class };
        Kind kind;
        char literal = 0;
        bool negated = false;
        std::vector<std::pair<unsigned char, unsigned char>> ranges;

        bool matches(unsigned char c) const noexcept;
    };

    /// The character class that opens at `source[i]` ("["); moves `i` past its "]".
    static std::expected<Token, GlobError> compile_class(std::string_view source, std::size_t& i);

    GlobPattern(std::string source, std::vector<Token> tokens);
    std::string m_source;
    std::vector<Token> m_tokens;
};

} // namespace support
