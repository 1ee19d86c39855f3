/*
 * Tests that OrderedMap, when filled through shell::acl::insert, walks its keys in unsigned byte
 * order whatever the insertion order. It also tests that insert returns the value it replaced and
 * stores the new one.
 */
#include "shell/acl/ordered_map.hpp"
#include "tests/capabilities/map_walk.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::acl::OrderedMap;
using tolvane::test::keys_of;

TEST(OrderedMap, walks_keys_in_unsigned_byte_order_whatever_the_insertion_order) {
    // The length argument keeps the embedded NUL. A plain literal would stop at "a" and collide
    // with the key "a", so insert would return 0 instead of nullopt.
    std::string const nul_key("a\0b", 3);
    // By bytes, "a" is a prefix of "a\0b", and NUL (0x00) sorts below 'l', so "a" < "a\0b" <
    // "allow-emit". '~' (0x7e) sorts below the byte 0xc3.
    std::vector<std::string> const expected{
        "A", "a", nul_key, "allow-emit", "allow-emit-", "allow-emit-to", "b", "~", "\xc3\xa9"};
    // A plain char is signed on x86-64: a signed comparison would put "\xc3" before "A".
    std::vector<std::string> const insertion_order{
        "\xc3\xa9", "b", "allow-emit-to", "a", "allow-emit", "A", "~", nul_key, "allow-emit-"};
    OrderedMap<int> map;
    for (std::string const& key : insertion_order)
        EXPECT_EQ(shell::acl::insert(map, key, 0), std::nullopt);

    EXPECT_EQ(keys_of(map), expected);
}

TEST(OrderedMap, insert_hands_back_the_previous_value_and_keeps_the_new_one) {
    OrderedMap<std::string> map;
    EXPECT_EQ(shell::acl::insert(map, "core", std::string("first")), std::nullopt);
    // Inserting under an existing key gives back "first", and the size check of 2 below shows the
    // key still holds only one entry.
    EXPECT_EQ(shell::acl::insert(map, "core", std::string("second")), "first");
    EXPECT_EQ(shell::acl::insert(map, "core:app", std::string("other")), std::nullopt);

    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("core"), "second");
    EXPECT_EQ(map.at("core:app"), "other");
}

} // namespace
