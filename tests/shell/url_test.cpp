// Addresses as the configuration keeps them: parsed by GLib, errors printable.

#include "shell/url.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Url, keeps_the_parts_of_an_absolute_address) {
    auto url = shell::Url::parse("https://tolvane.com/?app=1");
    ASSERT_TRUE(url.has_value()) << url.error().message;
    EXPECT_EQ(url->str(), "https://tolvane.com/?app=1");
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "tolvane.com");
    EXPECT_FALSE(url->port().has_value());
    EXPECT_EQ(url->path(), "/");
    EXPECT_EQ(url->query(), "app=1");

    auto dev = shell::Url::parse("http://localhost:3000/");
    ASSERT_TRUE(dev.has_value());
    EXPECT_EQ(dev->port(), 3000);
    EXPECT_FALSE(dev->query().has_value());
}

TEST(Url, rejects_what_is_not_an_absolute_address_with_a_printable_reason) {
    std::pair<char const*, char const*> const rows[] = {
        {"/?app=1", "URI is not absolute, and no base URI was provided"},
        {"", "URI is not absolute, and no base URI was provided"},
        {"https://[::1/", "Invalid IPv6 address ‘[::1’ in URI"},
        {"http://localhost:99999/", "Port ‘99999’ in URI is out of range"},
        {"https://a%zzb/", "Invalid %-encoding in URI"},
    };
    for (auto const& [text, reason] : rows) {
        SCOPED_TRACE(text);
        auto url = shell::Url::parse(text);
        ASSERT_FALSE(url.has_value());
        EXPECT_EQ(describe(url.error()), reason);
    }
}

} // namespace
