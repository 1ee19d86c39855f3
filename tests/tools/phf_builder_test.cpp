#include "tools/phf_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

namespace {

std::vector<std::string> random_paths(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::set<std::string> paths;
    while (paths.size() < count) {
        std::string path;
        for (int part = 0, parts = static_cast<int>(random() % 3) + 1; part < parts; ++part) {
            path += '/';
            for (int i = 0, n = static_cast<int>(random() % 12) + 1; i < n; ++i)
                path += static_cast<char>('a' + random() % 26);
        }
        paths.insert(path + ".html");
    }
    return {paths.begin(), paths.end()};
}

TEST(PhfBuilder, places_every_key_where_the_lookup_finds_it) {
    for (std::size_t count : {1u, 2u, 5u, 6u, 7u, 100u, 5000u}) {
        SCOPED_TRACE(count);
        auto const paths = random_paths(count, static_cast<unsigned>(count));
        std::vector<std::string_view> const keys(paths.begin(), paths.end());
        auto const layout = tools::build_phf(keys);
        ASSERT_TRUE(layout.has_value()) << describe(layout.error());
        EXPECT_EQ(layout->displacements.size(), (count + 4) / 5);

        // Entries in slot order, read through the real lookup.
        std::vector<support::PhfEntry<std::size_t>> entries;
        for (std::size_t slot : layout->slots)
            entries.push_back({keys[slot], slot});
        support::PhfMap<std::size_t> const map{layout->key, layout->displacements, entries};
        for (std::size_t i = 0; i < keys.size(); ++i) {
            auto const* entry = map.find(keys[i]);
            ASSERT_NE(entry, nullptr) << keys[i];
            EXPECT_EQ(entry->value, i);
        }
        auto slots = layout->slots;
        std::ranges::sort(slots);
        EXPECT_EQ(std::ranges::adjacent_find(slots), slots.end());
        EXPECT_EQ(map.find("/not-a-stored-path"), nullptr);
    }
}

TEST(PhfBuilder, one_key_gets_the_first_hash_key_and_pair_zero) {
    std::string_view const keys[] = {"/index.html"};
    auto const layout = tools::build_phf(keys);
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->key, 0xe207de9eb6020399u);
    ASSERT_EQ(layout->displacements.size(), 1u);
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
    EXPECT_EQ(describe(layout.error()), "duplicate key in perfect-hash table");
}

} // namespace
