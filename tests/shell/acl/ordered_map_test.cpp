#include "shell/acl/ordered_map.hpp"
#include "tests/common/map_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::acl::OrderedMap;
using tolvane::test::keys_of;

TEST(OrderedMap, walks_keys_in_unsigned_byte_order_whatever_the_insertion_order) {
    std::string const nul_key("a\0b", 3);
    std::vector<std::string> const expected{
        "A", "a", nul_key, "allow-emit", "allow-emit-", "allow-emit-to", "b", "~", "\xc3\xa9"};
    // A plain char is signed on x86-64: a signed comparison would put "\xc3" before "A".
    std::vector<std::string> const insertion_order{
        "\xc3\xa9", "b", "allow-emit-to", "a", "allow-emit", "A", "~", nul_key, "allow-emit-"};
    OrderedMap<int> map;
    for (std::string const& key : insertion_order)
        shell::acl::insert(map, key, 0);

    EXPECT_EQ(keys_of(map), expected);
}

} // namespace
