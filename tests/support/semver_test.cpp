/*
 * Tests support::semver. parse() reads a SemVer 2.0.0 string into major, minor and patch numbers
 * plus pre-release and build identifier lists, or returns an error whose describe() text names the
 * part at fault. to_string() writes a parsed version back, and the comparison operators order
 * versions by precedence. Valid strings must print back unchanged, invalid ones must give exact
 * messages, and the standard chain must rise strictly.
 */
#include "support/semver.hpp"

#include <gtest/gtest.h>

namespace {

using support::semver::parse;
using support::semver::Version;

// One accepted input, with the expected numbers and the counts of dot-separated pre-release and
// build identifiers.
struct Valid {
    std::string_view text;
    std::uint64_t major, minor, patch;
    std::size_t pre_count, build_count;
};

// "x-y-z.--" gives two identifiers because hyphens are ordinary characters. "0A" is alphanumeric,
// so its leading zero is allowed. Build metadata "001" keeps leading zeros. 18446744073709551615
// is 2^64 - 1, the largest accepted number.
Valid const valid[] = {
    {"0.1.0", 0, 1, 0, 0, 0},
    {"1.2.3", 1, 2, 3, 0, 0},
    {"10.20.30", 10, 20, 30, 0, 0},
    {"1.0.0-alpha", 1, 0, 0, 1, 0},
    {"1.0.0-alpha.1", 1, 0, 0, 2, 0},
    {"1.0.0-0.3.7", 1, 0, 0, 3, 0},
    {"1.0.0-x-y-z.--", 1, 0, 0, 2, 0},
    {"1.0.0-0A.is.legal", 1, 0, 0, 3, 0},
    {"1.0.0+20130313144700", 1, 0, 0, 0, 1},
    {"1.0.0-beta+exp.sha.5114f85", 1, 0, 0, 1, 3},
    {"1.0.0+001", 1, 0, 0, 0, 1},
    {"18446744073709551615.0.0", 18446744073709551615u, 0, 0, 0, 0},
};

TEST(SemverParse, accepts_valid_versions_and_prints_them_back) {
    for (auto const& row : valid) {
        SCOPED_TRACE(row.text);
        auto const v = parse(row.text);
        ASSERT_TRUE(v.has_value()) << describe(v.error());
        EXPECT_EQ(v->major, row.major);
        EXPECT_EQ(v->minor, row.minor);
        EXPECT_EQ(v->patch, row.patch);
        EXPECT_EQ(v->pre.size(), row.pre_count);
        EXPECT_EQ(v->build.size(), row.build_count);
        // Printing must reproduce the input exactly, so build metadata such as "+001" keeps its
        // text form.
        EXPECT_EQ(support::semver::to_string(*v), row.text);
    }
}

// Digit-only identifiers become uint64_t and the rest stay strings. So "11" is a number, while
// "0a" is a string despite its leading digit.
TEST(SemverParse, tells_numeric_from_alphanumeric_identifiers) {
    auto const v = parse("1.0.0-rc.11.0a");
    ASSERT_TRUE(v.has_value());
    ASSERT_EQ(v->pre.size(), 3u);
    EXPECT_EQ(std::get<std::string>(v->pre[0]), "rc");
    EXPECT_EQ(std::get<std::uint64_t>(v->pre[1]), 11u);
    EXPECT_EQ(std::get<std::string>(v->pre[2]), "0a");
}

struct Invalid {
    std::string_view text;
    std::string_view message;
};

// Each message names the first failing byte and the part being read, and a non-ASCII byte is
// printed escaped. 18446744073709551616 is 2^64, one past the largest value in the valid table.
Invalid const invalid[] = {
    {"", "empty string, expected a semantic version"},
    {"x.2.3", "unexpected character \"x\" while parsing major version number"},
    {"1", "unexpected end of input while parsing major version number"},
    {"1.2", "unexpected end of input while parsing minor version number"},
    {"1.2.", "unexpected end of input while parsing patch version number"},
    {"1.2.3.4", "unexpected character \".\" after patch version number"},
    {" 1.2.3", "unexpected character \" \" while parsing major version number"},
    {"1.2.3 ", "unexpected character \" \" after patch version number"},
    {"01.2.3", "invalid leading zero in major version number"},
    {"1.02.3", "invalid leading zero in minor version number"},
    {"1.2.03", "invalid leading zero in patch version number"},
    {"1.2.3-01", "invalid leading zero in pre-release identifier"},
    {"1.2.3-", "empty identifier segment in pre-release identifier"},
    {"1.2.3-a..b", "empty identifier segment in pre-release identifier"},
    {"1.2.3-a.", "empty identifier segment in pre-release identifier"},
    {"1.2.3+", "empty identifier segment in build metadata"},
    {"1.2.3+a+b", "unexpected character \"+\" while parsing build metadata"},
    {"1.2.3-a_b", "unexpected character \"_\" while parsing pre-release identifier"},
    {"1.2.3-\xc3\xa9", "unexpected character \"\\xc3\" while parsing pre-release identifier"},
    {"18446744073709551616.0.0", "value of major version number exceeds 64 bits"},
    {"v1.2.3", "unexpected character \"v\" while parsing major version number"},
};

TEST(SemverParse, rejects_invalid_versions_with_a_printable_reason) {
    for (auto const& row : invalid) {
        SCOPED_TRACE(row.text);
        auto const v = parse(row.text);
        // The streamed text is only evaluated when the assertion fails, which is when v holds a
        // version, so *v is defined there.
        ASSERT_FALSE(v.has_value()) << support::semver::to_string(*v);
        EXPECT_EQ(describe(v.error()), row.message);
    }
}

// The ordering example chain of SemVer 2.0.0, each strictly below the next.
TEST(SemverPrecedence, orders_the_standard_chain) {
    // Numeric identifiers compare as numbers ("beta.2" < "beta.11"). With an equal prefix, a
    // longer list ranks higher ("alpha" < "alpha.1"). Numeric ranks below alphanumeric ("alpha.1"
    // < "alpha.beta"). Any pre-release ranks below the plain release.
    std::string_view const chain[] = {
        "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
        "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
        "1.0.0-rc.1",  "1.0.0",         "1.0.1",
        "1.1.0",       "2.0.0",         "10.0.0",
    };
    // Checks each adjacent pair for <, > and == in turn.
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
        SCOPED_TRACE(std::string(chain[i]) + " < " + std::string(chain[i + 1]));
        auto const a = parse(chain[i]).value();
        auto const b = parse(chain[i + 1]).value();
        EXPECT_TRUE(a < b);
        EXPECT_TRUE(b > a);
        EXPECT_FALSE(a == b);
    }
}

TEST(SemverPrecedence, ignores_build_metadata) {
    EXPECT_EQ(parse("1.0.0+a").value(), parse("1.0.0+b.c").value());
    // A default Version compares equal to a parsed 0.0.0 with no identifiers, so setting minor
    // alone equals "0.1.0".
    Version v;
    v.minor = 1;
    EXPECT_EQ(parse("0.1.0").value(), v);
}

} // namespace
