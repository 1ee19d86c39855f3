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
    // The reason's wording is GLib's: it must be there, and name the part at fault where the
    // input has one.
    struct Row {
        char const* text;
        char const* named;
    };
    Row const rows[] = {
        {"/?app=1", nullptr},        {"", nullptr},
        {"https://[::1/", "[::1"},   {"http://localhost:99999/", "99999"},
        {"https://a%zzb/", nullptr},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        auto url = shell::Url::parse(row.text);
        ASSERT_FALSE(url.has_value());
        std::string const reason = describe(url.error());
        EXPECT_FALSE(reason.empty());
        if (row.named) {
            EXPECT_NE(reason.find(row.named), std::string::npos) << reason;
        }
    }
}

// GLib parses these but cannot write them back; they are errors, not a crash.
TEST(Url, rejects_an_address_without_a_host_whose_path_starts_with_two_slashes) {
    for (char const* text : {"a:/..//", "https:/..//x", "a:/.//b"}) {
        SCOPED_TRACE(text);
        auto url = shell::Url::parse(text);
        ASSERT_FALSE(url.has_value()) << url->str();
        EXPECT_NE(describe(url.error()).find(text), std::string::npos) << describe(url.error());
    }
    auto fine = shell::Url::parse("a:/b//c");
    ASSERT_TRUE(fine.has_value()) << fine.error().message;
    EXPECT_EQ(fine->str(), "a:/b//c");
}

} // namespace
