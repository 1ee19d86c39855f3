#include "support/phf.hpp"
#include "support/siphash.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr std::uint64_t key = 0xe207de9eb6020399;

// The position follows from the hash halves alone: g picks the pair, f1 and f2 combine
// with it in wrapping 32-bit arithmetic.
TEST(PhfPosition, combines_hash_halves_with_the_picked_pair) {
    std::array<support::Displacement, 3> const pairs{{{7, 11}, {0xffffffff, 0xfffffff0}, {3, 5}}};
    for (std::string_view path : {"/index.html", "/a", "", "/assets/app.js"}) {
        SCOPED_TRACE(path);
        auto const h = support::siphash13_128(0, key, path);
        auto const g = static_cast<std::uint32_t>(h.h1 >> 32);
        auto const f1 = static_cast<std::uint32_t>(h.h1);
        auto const f2 = static_cast<std::uint32_t>(h.h2);
        auto const pair = pairs[g % pairs.size()];
        std::uint64_t const wide = std::uint64_t{pair.d2} + std::uint64_t{f1} * pair.d1 + f2;
        for (std::size_t n : {1u, 2u, 13u, 1000u}) {
            SCOPED_TRACE(n);
            EXPECT_EQ(support::phf_position(key, pairs, n, path), (wide % (1ull << 32)) % n);
        }
    }
}

TEST(PhfMap, without_pairs_finds_nothing) {
    std::array<support::PhfEntry<int>, 1> const entries{{{"/index.html", 1}}};
    support::PhfMap<int> const map{key, {}, entries};
    EXPECT_EQ(map.find("/index.html"), nullptr);
}

} // namespace
