/*
 * Tests how user_dirs picks the data and cache folders from XDG variables, HOME and a callback for
 * the account's home. An absolute XDG folder is used as given; an unset, empty or relative one
 * falls back under a home. That home is HOME when it is absolute, otherwise the account home when
 * that is absolute. With no absolute home the fallback stays empty rather than relative, and the
 * callback runs at most once, and not at all when HOME is usable.
 */
#include "shell/linux/user_dirs.hpp"

#include <gtest/gtest.h>

namespace {

using shell::platform::user_dirs;
using shell::platform::UserDirsSource;

TEST(UserDirs, follow_the_xdg_rule_and_never_name_a_relative_folder) {
    struct Case {
        char const* name;
        std::optional<std::string> data, cache, home, account;
        std::optional<std::string> expected_data, expected_cache;
    };
    using std::nullopt;
    Case const cases[] = {
        {"absolute XDG folders", "/x/data", "/x/cache", "/home/u", "/acct", "/x/data", "/x/cache"},
        {"unset XDG folders", nullopt, nullopt, "/home/u", "/acct", "/home/u/.local/share",
         "/home/u/.cache"},
        {"empty XDG folders", "", "", "/home/u", "/acct", "/home/u/.local/share", "/home/u/.cache"},
        {"relative XDG folders", "data", "./cache", "/home/u", "/acct", "/home/u/.local/share",
         "/home/u/.cache"},
        {"one of each", "/x/data", "cache", "/home/u", "/acct", "/x/data", "/home/u/.cache"},
        {"empty HOME", nullopt, nullopt, "", "/acct", "/acct/.local/share", "/acct/.cache"},
        {"relative HOME", nullopt, nullopt, "home", "/acct", "/acct/.local/share", "/acct/.cache"},
        {"unset HOME", nullopt, nullopt, nullopt, "/acct", "/acct/.local/share", "/acct/.cache"},
        {"no home anywhere", nullopt, "/x/cache", "", nullopt, nullopt, "/x/cache"},
        {"a relative account home", nullopt, nullopt, nullopt, "acct", nullopt, nullopt},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts calls to the account-home callback for the at-most-once check below.
        int asked = 0;
        // Traced for "empty HOME": both XDG folders unset, HOME empty, so the account home /acct
        // gives /acct/.local/share and /acct/.cache.
        auto dirs = user_dirs(UserDirsSource{
            .xdg_data_home = c.data,
            .xdg_cache_home = c.cache,
            .home = c.home,
            .account_home =
                [&] {
                    ++asked;
                    return c.account;
                },
        });
        EXPECT_EQ(dirs.data, c.expected_data);
        EXPECT_EQ(dirs.cache, c.expected_cache);
        EXPECT_LE(asked, 1);
    }
}

TEST(UserDirs, ask_the_password_database_only_without_a_usable_home) {
    bool asked = false;
    user_dirs(UserDirsSource{.xdg_data_home = std::nullopt,
                             .xdg_cache_home = std::nullopt,
                             .home = "/home/u",
                             .account_home = [&] {
                                 asked = true;
                                 return std::optional<std::string>("/acct");
                             }});
    // HOME is absolute, so the password database is never consulted even though both XDG folders
    // need a fallback.
    EXPECT_FALSE(asked);
}

} // namespace
