#include "support/phf.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

constexpr std::uint64_t key = 0xe207de9eb6020399;

// Known positions, worked out apart from the code from the paths' known SipHash values under the
// table's key: g picks the pair, f1 and f2 combine with it in wrapping 32-bit arithmetic. The pair
// {0xffffffff, 0xfffffff0} makes the sum wrap.
TEST(PhfPosition, combines_hash_halves_with_the_picked_pair) {
    std::array<support::Displacement, 3> const pairs{{{7, 11}, {0xffffffff, 0xfffffff0}, {3, 5}}};
    struct Row {
        std::string_view path;
        std::size_t entry_count;
        std::size_t position;
    };
    Row const rows[] = {
        // g % 3 == 0: the pair {7, 11}.
        {"", 1, 0},
        {"", 2, 1},
        {"", 13, 3},
        {"", 1000, 865},
        // g % 3 == 1: the wrapping pair.
        {"/index.html", 1, 0},
        {"/index.html", 2, 1},
        {"/index.html", 13, 4},
        {"/index.html", 1000, 227},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.path) + " of " + std::to_string(row.entry_count));
        EXPECT_EQ(support::phf_position(key, pairs, row.entry_count, row.path), row.position);
    }
}

TEST(PhfMap, without_pairs_finds_nothing) {
    std::array<support::PhfEntry<int>, 1> const entries{{{"/index.html", 1}}};
    support::PhfMap<int> const map{key, {}, entries};
    EXPECT_EQ(map.find("/index.html"), nullptr);
}

} // namespace
