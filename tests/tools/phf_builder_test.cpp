/*
 * Checks tools::build_phf by laying out sets of distinct random paths and reading every key back
 * through support::PhfMap, built from the layout's hash key, displacement pairs and slot order.
 * The paths come from seeded mt19937 generators, so every run sees the same sets. Single cases
 * then fix the results for one key, for no keys and for duplicate keys.
 */
#include "tools/phf_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <span>
#include <string>

namespace {

std::vector<std::string> random_paths(std::size_t count, std::mt19937& random) {
    // A set both drops repeated paths and sorts them. The loop draws until `count` distinct paths
    // exist.
    std::set<std::string> paths;
    while (paths.size() < count) {
        std::string path;
        // Each path has 1 to 3 parts of 1 to 12 lowercase letters, each part led by '/', and ends
        // in ".html".
        for (int part = 0, parts = static_cast<int>(random() % 3) + 1; part < parts; ++part) {
            path += '/';
            for (int i = 0, n = static_cast<int>(random() % 12) + 1; i < n; ++i)
                path += static_cast<char>('a' + random() % 26);
        }
        paths.insert(path + ".html");
    }
    return {paths.begin(), paths.end()};
}

std::vector<std::string> random_paths(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    return random_paths(count, random);
}

// Reads every key back through the real lookup and checks that no two share a position.
void expect_layout_finds_every_key(std::span<std::string_view const> keys,
                                   tools::PhfLayout const& layout) {
    std::vector<support::PhfEntry<std::size_t>> entries;
    // layout.slots[p] is the index of the key stored at position p. The entry's value is that
    // index, so a found entry must carry the index of the key asked for.
    for (std::size_t slot : layout.slots)
        entries.push_back({keys[slot], slot});
    support::PhfMap<std::size_t> const map{layout.key, layout.displacements, entries};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto const* entry = map.find(keys[i]);
        ASSERT_NE(entry, nullptr) << keys[i];
        EXPECT_EQ(entry->value, i);
    }
    // After sorting, any index stored at two positions would sit next to itself, and adjacent_find
    // would find it.
    auto slots = layout.slots;
    std::ranges::sort(slots);
    EXPECT_EQ(std::ranges::adjacent_find(slots), slots.end());
    // No generated path contains '-', so this key is never stored.
    EXPECT_EQ(map.find("/not-a-stored-path"), nullptr);
}

TEST(PhfBuilder, places_every_key_where_the_lookup_finds_it) {
    for (std::size_t count : {1u, 2u, 5u, 6u, 7u, 100u, 5000u}) {
        SCOPED_TRACE(count);
        auto const paths = random_paths(count, static_cast<unsigned>(count));
        std::vector<std::string_view> const keys(paths.begin(), paths.end());
        auto const layout = tools::build_phf(keys);
        ASSERT_TRUE(layout.has_value()) << describe(layout.error());
        // One pair for each five keys, rounded up. For example, 7 keys give (7 + 4) / 5 = 2. These
        // sets must therefore lay out with the first bucket count.
        EXPECT_EQ(layout->displacements.size(), (count + 4) / 5);

        expect_layout_finds_every_key(keys, *layout);
    }
}

// Sets of 10 paths are the hardest for the first tries: two buckets of about five, the second of
// which must fill exactly the positions the first left. This seed gives a set (the 62nd) that no
// hash key out of 64 lays out with that many pairs.
TEST(PhfBuilder, lays_out_every_random_set_of_1_to_200_paths) {
    std::mt19937 random(399);
    for (int set = 0; set < 600; ++set) {
        // Every fourth set has 1 to 200 paths; the rest have 10.
        std::size_t const count = set % 4 == 3 ? 1 + random() % 200 : 10;
        auto const paths = random_paths(count, random);
        std::vector<std::string_view> const keys(paths.begin(), paths.end());
        auto const layout = tools::build_phf(keys);
        ASSERT_TRUE(layout.has_value()) << "set " << set << ": " << describe(layout.error());
        expect_layout_finds_every_key(keys, *layout);
        // An ASSERT failing inside the helper returns only from the helper, so the loop checks
        // here and stops.
        if (HasFatalFailure())
            return;
    }
}

TEST(PhfBuilder, one_key_gets_the_first_hash_key_and_pair_zero) {
    std::string_view const keys[] = {"/index.html"};
    auto const layout = tools::build_phf(keys);
    ASSERT_TRUE(layout.has_value());
    // The layout must use the first hash key tried.
    EXPECT_EQ(layout->key, 0xe207de9eb6020399u);
    ASSERT_EQ(layout->displacements.size(), 1u);
    // A lone key placed with the pair (0, 0) lands in position 0.
    EXPECT_EQ(layout->displacements[0].d1, 0u);
    EXPECT_EQ(layout->displacements[0].d2, 0u);
    EXPECT_EQ(layout->slots, std::vector<std::size_t>{0});
}

TEST(PhfBuilder, no_keys_give_an_empty_layout) {
    auto const layout = tools::build_phf({});
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->key, 0xe207de9eb6020399u);
    EXPECT_TRUE(layout->displacements.empty());
    EXPECT_TRUE(layout->slots.empty());
}

TEST(PhfBuilder, rejects_duplicate_keys) {
    std::string_view const keys[] = {"/a", "/b", "/a"};
    auto const layout = tools::build_phf(keys);
    ASSERT_FALSE(layout.has_value());
    // Duplicates are refused before any layout is tried.
    EXPECT_EQ(describe(layout.error()), "duplicate key in perfect-hash table");
}

} // namespace
