/*
 * Checks the grant that build_authority resolves from the built manifests with the window pattern
 * "main": which command keys it allows and in what order, how many each plugin contributes, and
 * what each key's single entry holds. The first four tests read one shared authority; the last
 * builds its own with a pattern that cannot compile and expects a panic.
 */
#include "capabilities/grant.hpp"
#include "capabilities/manifests.hpp"
#include "tests/common/map_keys.hpp"

#include "support/panic.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using shell::acl::LocalContext;
using shell::acl::RuntimeAuthority;

// A function-local static, so the manifests and authority are built once on first use and every
// test reads that same object.
RuntimeAuthority const& authority() {
    static RuntimeAuthority const built = tolvane::build_authority(
        tolvane::build_manifests(), "main", std::source_location::current());
    return built;
}

std::vector<std::string> walked_keys() {
    return tolvane::test::keys_of(authority().grant().allowed_commands);
}

// Linear search; on a miss it records a non-fatal failure and returns keys.size(), so the caller's
// comparison fails too instead of indexing out of range.
std::size_t position_of(std::vector<std::string> const& keys, std::string_view key) {
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return i;
    ADD_FAILURE() << "no key " << key;
    return keys.size();
}

TEST(Grant, walks_the_ninety_two_keys_in_byte_order) {
    auto const keys = walked_keys();
    // 92 is the sum of the per-plugin counts checked below, 8+4+5+22+8+1+12+4+28.
    ASSERT_EQ(keys.size(), 92u);
    EXPECT_EQ(keys.front(), "plugin:app|bundle_type");
    EXPECT_EQ(keys.back(), "plugin:window|title");
    struct Pair {
        std::string_view before;
        std::string_view after;
    };
    // Byte order puts "internal_" before "is_" since 'n' precedes 's', and "window_" before
    // "windows" since '_' (0x5F) precedes 's' (0x73).
    constexpr Pair neighbours[] = {
        {"plugin:window|internal_toggle_maximize", "plugin:window|is_always_on_top"},
        {"plugin:menu|set_as_window_menu", "plugin:menu|set_as_windows_menu_for_nsapp"},
    };
    for (auto const& [before, after] : neighbours) {
        SCOPED_TRACE(std::string(before));
        EXPECT_EQ(position_of(keys, before) + 1, position_of(keys, after));
    }
}

TEST(Grant, counts_the_keys_of_each_plugin_and_none_of_the_logging_plugin) {
    std::map<std::string, int> counts;
    for (auto const& key : walked_keys()) {
        ASSERT_TRUE(key.starts_with("plugin:")) << key;
        auto const bar = key.find('|');
        ASSERT_NE(bar, std::string::npos) << key;
        // Seven is the length of "plugin:", so for "plugin:app|bundle_type" the bar is at 10 and
        // the name is substr(7, 3), "app".
        ++counts[key.substr(7, bar - 7)];
    }
    // No "log" entry, so a single log key would make the maps unequal.
    std::map<std::string, int> const expected{
        {"app", 8},       {"event", 4}, {"image", 5},   {"menu", 22},   {"path", 8},
        {"resources", 1}, {"tray", 12}, {"webview", 4}, {"window", 28},
    };
    EXPECT_EQ(counts, expected);
}

TEST(Grant, gives_every_key_one_local_entry_with_its_own_main_pattern) {
    // Collects both the address of each pattern object and the address of its source characters;
    // if any two keys shared either, the set would end below 184.
    std::set<void const*> patterns;
    for (auto const& [key, entries] : authority().grant().allowed_commands) {
        SCOPED_TRACE(key);
        ASSERT_EQ(entries.size(), 1u);
        auto const& entry = entries.front();
        EXPECT_TRUE(std::holds_alternative<LocalContext>(entry.page));
        ASSERT_EQ(entry.window_patterns.size(), 1u);
        EXPECT_EQ(entry.window_patterns.front().source(), "main");
        EXPECT_TRUE(entry.window_patterns.front().matches("main"));
        EXPECT_FALSE(entry.window_patterns.front().matches("Main"));
        EXPECT_TRUE(entry.webview_patterns.empty());
        EXPECT_FALSE(entry.scope_reference.has_value());
        patterns.insert(&entry.window_patterns.front());
        patterns.insert(entry.window_patterns.front().source().data());
    }
    // 92 pattern objects and 92 source texts, none shared.
    EXPECT_EQ(patterns.size(), 2 * 92u);
}

TEST(Grant, denies_nothing_sets_no_scope_and_leaves_the_own_command_check_off) {
    auto const& resolved = authority().grant();
    EXPECT_TRUE(resolved.denied_commands.empty());
    EXPECT_TRUE(resolved.command_scope.empty());
    EXPECT_TRUE(resolved.global_scope.empty());
    EXPECT_FALSE(resolved.own_command_check);
    // The manifests still number eleven, "log" among them, although none of the log plugin's
    // commands reach the grant.
    EXPECT_EQ(authority().manifests().size(), 11u);
}

TEST(Grant, panics_with_the_unwrap_message_when_the_pattern_does_not_compile) {
    try {
        // An unclosed "[" cannot compile as a pattern, so the build must panic before FAIL is
        // reached.
        tolvane::build_authority(tolvane::build_manifests(), "[", std::source_location::current());
        FAIL() << "an unclosed class compiled";
    } catch (support::Panic const& panic) {
        EXPECT_TRUE(panic.message.starts_with("called `Result::unwrap()` on an `Err` value: "))
            << panic.message;
    }
}

} // namespace
