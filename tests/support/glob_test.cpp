/*
 * Tests support::GlobPattern. compile() turns pattern text into a matcher, or into an error
 * holding the pattern, the offending position and a describe() text. matches() then tests a whole
 * string. Table rows cover literals, '?', '*', bracket classes with ranges, negation and escapes,
 * and backslash escapes outside classes. A separate case checks that many stars against a long
 * miss still finish.
 */
#include "support/glob.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using support::GlobPattern;

struct MatchCase {
    std::string_view pattern;
    std::string_view text;
    bool matches;
};

// Matching is anchored at both ends and case-sensitive, so "main" rejects "main2" and "Main". '*'
// may match nothing ("main*" ~ "main", "a**b" ~ "ab") and also spans '/' ("*.html" ~
// "/index.html"). A trailing '-' in a class is literal, and "\\]" puts ']' in a class. A backslash
// before an ordinary letter yields that letter ("w\\in" ~ "win").
MatchCase const match_cases[] = {
    {"main", "main", true},
    {"main", "Main", false},
    {"main", "main2", false},
    {"main", "mai", false},
    {"main", "", false},
    {"", "", true},
    {"", "a", false},
    {"?", "a", true},
    {"?", "", false},
    {"?", "ab", false},
    {"m?in", "main", true},
    {"*", "", true},
    {"*", "anything at all", true},
    {"main*", "main", true},
    {"main*", "main-2", true},
    {"*-settings", "app-settings", true},
    {"*-settings", "app-settings2", false},
    {"a*b*c", "aXXbYYc", true},
    {"a*b*c", "aXXcYYb", false},
    {"a**b", "ab", true},
    {"[abc]x", "bx", true},
    {"[abc]x", "dx", false},
    {"[a-c]", "c", true},
    {"[a-c]", "d", false},
    {"[!a-c]", "d", true},
    {"[!a-c]", "b", false},
    {"[a-]", "-", true},
    {"[\\]]", "]", true},
    {"\\*", "*", true},
    {"\\*", "a", false},
    {"\\?\\[", "?[", true},
    {"w\\in", "win", true},
    {"*.html", "/index.html", true},
    {"*.html", "/index.htm", false},
};

TEST(GlobPattern, matches_and_rejects) {
    for (auto const& row : match_cases) {
        SCOPED_TRACE(std::string(row.pattern) + " ~ " + std::string(row.text));
        auto const pattern = GlobPattern::compile(row.pattern);
        ASSERT_TRUE(pattern.has_value()) << describe(pattern.error());
        EXPECT_EQ(pattern->matches(row.text), row.matches);
        // source() returns the pattern exactly as given.
        EXPECT_EQ(pattern->source(), row.pattern);
    }
}

// Backtracking over every star would take exponential time on this input.
TEST(GlobPattern, many_stars_against_a_long_miss_stay_fast) {
    auto const pattern = GlobPattern::compile("*a*a*a*a*a*a*a*a*a*a*a*a*b").value();
    // Without a 'b', the final 'b' can never match. Appending one makes the same pattern match.
    EXPECT_FALSE(pattern.matches(std::string(5000, 'a')));
    EXPECT_TRUE(pattern.matches(std::string(5000, 'a') + "b"));
}

struct ErrorCase {
    std::string_view pattern;
    std::size_t position;
    std::string_view description;
};

// For class errors the position is the offset of the opening '[' ("ma[in" → 2). For a trailing
// backslash it is the backslash's offset, even inside a class ("[a\\" → 2). For a reversed range
// it is the range's first character ("[z-a]" → 1). "[]" and "[!]" count as empty, not as classes
// containing ']'.
ErrorCase const error_cases[] = {
    {"[abc", 0, "invalid glob pattern \"[abc\" at position 0: unclosed character class"},
    {"ma[in", 2, "invalid glob pattern \"ma[in\" at position 2: unclosed character class"},
    {"[]", 0, "invalid glob pattern \"[]\" at position 0: empty character class"},
    {"x[!]", 1, "invalid glob pattern \"x[!]\" at position 1: empty character class"},
    {"main\\", 4, "invalid glob pattern \"main\\\" at position 4: trailing backslash"},
    {"[a\\", 2, "invalid glob pattern \"[a\\\" at position 2: trailing backslash"},
    {"[z-a]", 1,
     "invalid glob pattern \"[z-a]\" at position 1: reversed range z-a in character class"},
};

TEST(GlobPattern, rejects_malformed_patterns_with_position) {
    for (auto const& row : error_cases) {
        SCOPED_TRACE(row.pattern);
        auto const pattern = GlobPattern::compile(row.pattern);
        ASSERT_FALSE(pattern.has_value());
        // The error keeps the pattern text, and describe() quotes it.
        EXPECT_EQ(pattern.error().pattern, row.pattern);
        EXPECT_EQ(pattern.error().position, row.position);
        EXPECT_EQ(describe(pattern.error()), row.description);
    }
}

} // namespace
