/*
 * Tests the channel plugin through the app's bridge. Values sent on a channel opened for a web
 * view come back in order, as one JSON array, from the fetch command, and only to that web view.
 * The Channels fixture builds an app per test and reaches its ChannelPlugin. fetch() issues a
 * bridge call with the bridge's own invocation key and a non-local caller whose window and web
 * view labels both take the given name.
 */
#include "tests/shell/app_fixture.hpp"

#include "shell/plugins/channel.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using nlohmann::json;

class Channels : public testing::Test {
protected:
    // Goes through the whole bridge call rather than the plugin directly, so the caller's web view
    // label is what decides ownership.
    shell::CallResult fetch(json payload, std::string webview) {
        return m_app->bridge().call(shell::BridgeCall{
            .command = std::string(shell::plugins::channel_fetch_command),
            .payload = std::move(payload),
            .invocation_key = m_app->bridge().invocation_key(),
            .caller =
                {.window_label = webview, .webview_label = webview, .local = false, .url = {}},
            .window = nullptr,
        });
    }

    std::unique_ptr<shell::App> m_app = tolvane::test::build_app();
    // This reference points into m_app's plugins, so it must stay declared after m_app, because
    // members initialise in declaration order.
    shell::plugins::ChannelPlugin& m_channels = *shell::plugins::channel_plugin(m_app->plugins());
};

TEST_F(Channels, answer_the_owning_web_view_with_the_queued_values_once) {
    auto id = m_channels.open("main");
    ASSERT_TRUE(m_channels.send(id, 1));
    ASSERT_TRUE(m_channels.send(id, "two"));
    auto first = fetch({{"id", id}}, "main");
    ASSERT_TRUE(first.has_value()) << first.error();
    EXPECT_EQ(*first, json::array({1, "two"}));
    // The first fetch drained the queue, so the second gets an empty array, not an error.
    auto second = fetch({{"id", id}}, "main");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, json::array());
}

TEST_F(Channels, answer_every_other_identifier_or_web_view_with_one_error) {
    auto id = m_channels.open("main");
    auto other = m_channels.open("other");
    ASSERT_TRUE(m_channels.send(id, 1));
    struct Case {
        json payload;
        std::string webview;
        std::string error;
    };
    // Identifiers must match exactly and labels are case-sensitive. A wrong web view, "Main",
    // another channel's id, a suffixed id and an empty id all give the same "no such channel". A
    // missing id, a non-string id or a non-object payload gives the shape error.
    Case const cases[] = {
        {{{"id", id}}, "other", "no such channel"},
        {{{"id", id}}, "Main", "no such channel"},
        {{{"id", other}}, "main", "no such channel"},
        {{{"id", id + "0"}}, "main", "no such channel"},
        {{{"id", ""}}, "main", "no such channel"},
        {{{"id", 7}}, "main", "fetch needs the channel's identifier as `id`"},
        {json::object(), "main", "fetch needs the channel's identifier as `id`"},
        {json::array({id}), "main", "fetch needs the channel's identifier as `id`"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.payload.dump() + " from " + c.webview);
        auto result = fetch(c.payload, c.webview);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.error);
    }
    // Nothing was taken from the owner's queue.
    EXPECT_EQ(*fetch({{"id", id}}, "main"), json::array({1}));
}

TEST_F(Channels, carry_distinct_random_identifiers) {
    std::set<std::string> ids;
    // Each of the 64 opens returns a 32-character id, and a set size of 64 shows no two were
    // equal.
    for (int i = 0; i < 64; ++i) {
        auto id = m_channels.open("main");
        EXPECT_EQ(id.size(), 32u);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 64u);
    // send() returns false for an identifier that open() never gave out.
    EXPECT_FALSE(m_channels.send("not a channel", 1));
}

} // namespace
