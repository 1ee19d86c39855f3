/*
 * Compiles a pattern text into a flat list of tokens in one left-to-right pass, then matches whole
 * texts against it byte by byte. compile hands each "[" to compile_class, which moves the shared
 * index past the class's "]". Every error carries the source, a message and the byte position it
 * points at. matches steps through tokens and text together and backtracks only to the latest
 * AnyRun.
 */
#include "support/glob.hpp"

namespace support {
namespace {

GlobError error_at(std::string_view source, std::size_t position, std::string message) {
    return {std::string(source), std::move(message), position};
}

} // namespace

bool GlobPattern::Token::matches(unsigned char c) const noexcept {
    switch (kind) {
    case Token::Kind::Literal:
        // Compared as unsigned char so that bytes above 0x7f match whatever the signedness of
        // char.
        return static_cast<unsigned char>(literal) == c;
    case Token::Kind::AnyChar:
        return true;
    case Token::Kind::Class: {
        bool in = false;
        // A negated class flips the result of the range test, so "[!a-c]" rejects 'b' and accepts
        // 'd'.
        for (auto [low, high] : ranges)
            in = in || (c >= low && c <= high);
        return in != negated;
    }
    case Token::Kind::AnyRun:
        // GlobPattern::matches consumes AnyRun before any per-byte test, so this case only falls
        // through to no match.
        break;
    }
    return false;
}

std::string describe(GlobError const& error) {
    return "invalid glob pattern \"" + error.pattern + "\" at position " +
           std::to_string(error.position) + ": " + error.message;
}

GlobPattern::GlobPattern(std::string source, std::vector<Token> tokens)
    : m_source(std::move(source))
    , m_tokens(std::move(tokens)) {}

std::expected<GlobPattern::Token, GlobError> GlobPattern::compile_class(std::string_view source,
                                                                        std::size_t& i) {
    auto const size = source.size();
    std::size_t const open = i++;
    Token token{};
    token.kind = Token::Kind::Class;
    if (i < size && source[i] == '!') {
        token.negated = true;
        ++i;
    }
    // "[]" and "[!]" are errors, reported at the "[", rather than taking "]" as a first member.
    if (i < size && source[i] == ']')
        return std::unexpected(error_at(source, open, "empty character class"));
    // One class member, possibly escaped; reports false at a trailing backslash.
    auto take = [&](unsigned char& out) {
        if (source[i] == '\\') {
            if (i + 1 >= size)
                return false;
            ++i;
        }
        out = static_cast<unsigned char>(source[i++]);
        return true;
    };
    while (i < size) {
        if (source[i] == ']') {
            ++i;
            return token;
        }
        std::size_t const item = i;
        unsigned char low = 0;
        if (!take(low))
            return std::unexpected(error_at(source, i, "trailing backslash"));
        unsigned char high = low;
        // A "-" before the closing "]" is a member of its own, not a range.
        if (i + 1 < size && source[i] == '-' && source[i + 1] != ']') {
            ++i;
            if (!take(high))
                return std::unexpected(error_at(source, i, "trailing backslash"));
            if (high < low)
                return std::unexpected(error_at(source, item,
                                                "reversed range " +
                                                    std::string(source.substr(item, i - item)) +
                                                    " in character class"));
        }
        token.ranges.emplace_back(low, high);
    }
    // Running off the end reports at the opening bracket, e.g. position 0 for "[abc".
    return std::unexpected(error_at(source, open, "unclosed character class"));
}

std::expected<GlobPattern, GlobError> GlobPattern::compile(std::string_view source) {
    auto make_token = [](Token::Kind kind, char literal = 0) {
        Token token{};
        token.kind = kind;
        token.literal = literal;
        return token;
    };
    std::vector<Token> tokens;
    std::size_t i = 0;
    auto const size = source.size();
    while (i < size) {
        char const c = source[i];
        // The escaped byte becomes a literal whatever it is, so "\*" matches only "*".
        if (c == '\\') {
            if (i + 1 >= size)
                return std::unexpected(error_at(source, i, "trailing backslash"));
            tokens.push_back(make_token(Token::Kind::Literal, source[i + 1]));
            i += 2;
        } else if (c == '?') {
            tokens.push_back(make_token(Token::Kind::AnyChar));
            ++i;
        } else if (c == '*') {
            // Adjacent stars match what one star matches.
            if (tokens.empty() || tokens.back().kind != Token::Kind::AnyRun)
                tokens.push_back(make_token(Token::Kind::AnyRun));
            ++i;
        } else if (c == '[') {
            auto token = compile_class(source, i);
            if (!token)
                return std::unexpected(std::move(token.error()));
            tokens.push_back(std::move(*token));
        } else {
            tokens.push_back(make_token(Token::Kind::Literal, c));
            ++i;
        }
    }
    return GlobPattern(std::string(source), std::move(tokens));
}

bool GlobPattern::matches(std::string_view text) const noexcept {
    // Iterative matching that only ever resumes after the latest star: a later star can
    // absorb anything an earlier one could, so time stays within pattern × text.
    std::size_t t = 0;
    std::size_t p = 0;
    std::size_t star = m_tokens.size();
    std::size_t star_text = 0;
    // Example, "a*b" on "acb": 'a' matches, then the star is recorded with star_text 1. 'c' fails
    // against 'b', so the star absorbs it and matching resumes at text 2, where 'b' matches and
    // every token is used.
    while (t < text.size()) {
        if (p < m_tokens.size() && m_tokens[p].kind == Token::Kind::AnyRun) {
            star = p++;
            star_text = t;
        } else if (p < m_tokens.size() &&
                   m_tokens[p].matches(static_cast<unsigned char>(text[t]))) {
            ++p;
            ++t;
        } else if (star != m_tokens.size()) {
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc*" matches "abc"; any other token left over means
    // the text ran out first.
    while (p < m_tokens.size() && m_tokens[p].kind == Token::Kind::AnyRun)
        ++p;
    return p == m_tokens.size();
}

} // namespace support
