// The access check and routing of script-bridge calls over the program's real grant, as a page
// sees them: the answer text for each call.
#include "tests/shell/app_fixture.hpp"

#include "shell/bridge/dispatch.hpp"
#include "shell/plugins/channel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

enum class Page { Local, Remote };

struct Case {
    std::string_view command;
    Page page;
    std::string_view window;
    bool ok;
    std::string_view answer; // the value for ok, the error text otherwise
};

constexpr std::string_view remote_url = "https://tolvane.com/?app=1";

constexpr Case cases[] = {
    // Granted and answered.
    {"plugin:window|title", Page::Local, "main", true, "Tolvane"},
    // Granted, but every remote page is refused, whatever the command.
    {"plugin:window|title", Page::Remote, "main", false,
     "Command plugin:window|title not allowed by ACL"},
    {"plugin:app|version", Page::Remote, "main", false,
     "Command plugin:app|version not allowed by ACL"},
    {"plugin:tray|new", Page::Remote, "main", false, "Command plugin:tray|new not allowed by ACL"},
    // The pattern "main" matches no other label, case included.
    {"plugin:window|title", Page::Local, "other", false,
     "Command plugin:window|title not allowed by ACL"},
    {"plugin:window|title", Page::Local, "Main", false,
     "Command plugin:window|title not allowed by ACL"},
    {"plugin:window|title", Page::Local, "main2", false,
     "Command plugin:window|title not allowed by ACL"},
    // Allowed by a manifest but outside the default sets, or from the logging plug-in.
    {"plugin:window|set_title", Page::Local, "main", false,
     "Command plugin:window|set_title not allowed by ACL"},
    {"plugin:log|log", Page::Local, "main", false, "Command plugin:log|log not allowed by ACL"},
    // The key is looked up byte for byte.
    {"plugin:Window|title", Page::Local, "main", false,
     "Command plugin:Window|title not allowed by ACL"},
    {"plugin:window|title ", Page::Local, "main", false,
     "Command plugin:window|title  not allowed by ACL"},
    // Granted, but no tray plug-in is registered.
    {"plugin:tray|new", Page::Local, "main", false, "plugin tray not found"},
    {"plugin:tray|set_title", Page::Local, "main", false, "plugin tray not found"},
    {"plugin:tray|set_visible", Page::Local, "main", false, "plugin tray not found"},
    // Granted, but the plug-in has no such command.
    {"plugin:webview|internal_toggle_devtools", Page::Local, "main", false,
     "Command internal_toggle_devtools not found"},
    {"plugin:window|activity_name", Page::Local, "main", false, "Command activity_name not found"},
    {"plugin:window|scene_identifier", Page::Local, "main", false,
     "Command scene_identifier not found"},
    // The application's own commands: local pages pass without the grant; there are none.
    {"greet", Page::Local, "main", false, "Command greet not found"},
    {"greet", Page::Local, "other", false, "Command greet not found"},
    {"greet", Page::Remote, "main", false, "Command greet not allowed by ACL"},
    {"plugin", Page::Local, "main", false, "Command plugin not found"},
    // Malformed plug-in names never pass the grant.
    {"plugin:", Page::Local, "main", false, "Command plugin: not allowed by ACL"},
    {"plugin:window", Page::Local, "main", false, "Command plugin:window not allowed by ACL"},
    {"plugin:|title", Page::Local, "main", false, "Command plugin:|title not allowed by ACL"},
    // The channel fetch passes for every page; only the channel's owner is answered.
    {"plugin:channel|fetch", Page::Local, "main", false, "no such channel"},
    {"plugin:channel|fetch", Page::Remote, "main", false, "no such channel"},
    {"plugin:channel|fetch", Page::Remote, "other", false, "no such channel"},
    // Other channel commands need a grant like any other.
    {"plugin:channel|open", Page::Local, "main", false,
     "Command plugin:channel|open not allowed by ACL"},
};

class AccessCheck : public testing::Test {
protected:
    shell::BridgeCall request(std::string_view command, Page page, std::string_view window) {
        m_window = std::make_unique<tolvane::test::FakeWindow>(std::string(window));
        return shell::BridgeCall{
            .command = std::string(command),
            .payload = nlohmann::json{{"id", "0123456789abcdef0123456789abcdef"}},
            .invocation_key = m_app->bridge().invocation_key(),
            .caller = {.window_label = std::string(window),
                       .webview_label = std::string(window),
                       .local = page == Page::Local,
                       .url = page == Page::Local ? "app://localhost/" : std::string(remote_url)},
            .window = m_window.get(),
        };
    }

    std::unique_ptr<shell::App> m_app = tolvane::test::build_app();
    std::unique_ptr<tolvane::test::FakeWindow> m_window;
};

TEST_F(AccessCheck, answers_each_call_by_page_window_and_name) {
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.page == Page::Local ? " local " : " remote ") +
                     std::string(c.window));
        auto result = m_app->bridge().call(request(c.command, c.page, c.window));
        ASSERT_EQ(result.has_value(), c.ok) << (result ? result->dump() : result.error());
        if (c.ok)
            EXPECT_EQ(*result, nlohmann::json(c.answer));
        else
            EXPECT_EQ(result.error(), c.answer);
    }
}

TEST_F(AccessCheck, passes_every_granted_key_for_a_local_page_of_main_and_none_for_a_remote_page) {
    for (auto const& [key, entries] : m_app->context().runtime_authority.grant().allowed_commands) {
        SCOPED_TRACE(key);
        auto local = m_app->bridge().call(request(key, Page::Local, "main"));
        if (!local) {
            EXPECT_NE(local.error(), "Command " + key + " not allowed by ACL");
        }
        auto remote = m_app->bridge().call(request(key, Page::Remote, "main"));
        ASSERT_FALSE(remote.has_value());
        EXPECT_EQ(remote.error(), "Command " + key + " not allowed by ACL");
    }
}

TEST_F(AccessCheck, turns_away_a_call_without_this_runs_key_before_the_tables) {
    for (std::string key : {std::string(), std::string("0"), m_app->bridge().invocation_key() + "0",
                            m_app->bridge().invocation_key().substr(1)}) {
        SCOPED_TRACE(key);
        // Calls that would otherwise pass, be refused and find nothing.
        for (std::string_view command :
             {"plugin:window|title", "plugin:log|log", "greet", "plugin:channel|fetch"}) {
            auto call = request(command, Page::Local, "main");
            call.invocation_key = key;
            auto result = m_app->bridge().call(call);
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), shell::bridge::invalid_invocation_key);
        }
    }
}

// A call that passed the check is routed by its name: a malformed plug-in name gets a clear
// error, and the plug-in is the one named before the first bar.
TEST_F(AccessCheck, routes_by_the_plugin_named_before_the_first_bar) {
    auto const malformed = [](std::string_view command) {
        return "invalid command name " + std::string(command) +
               ": expected plugin:<plugin>|<command>";
    };
    struct Row {
        std::string_view command;
        std::string error;
    };
    Row const rows[] = {
        {"plugin:", malformed("plugin:")},
        {"plugin:window", malformed("plugin:window")},
        {"plugin:|title", malformed("plugin:|title")},
        {"plugin:window|", malformed("plugin:window|")},
        {"plugin:window|title|x", "Command title|x not found"},
        {"plugin:nowhere|title", "plugin nowhere not found"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.command));
        auto result = shell::bridge::route(m_app->plugins(), *m_app,
                                           request(row.command, Page::Local, "main"));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), row.error);
    }
}

// A command that throws on what a page sent answers with an error; the program goes on.
TEST_F(AccessCheck, a_command_that_throws_answers_the_page_with_an_error) {
    struct Throwing final : shell::Plugin {
        std::string_view name() const noexcept override { return "throwing"; }
        std::optional<shell::CallResult> invoke(shell::App&, std::string_view,
                                                shell::BridgeCall const& request) override {
            return nlohmann::json(request.payload.at("missing").get<int>());
        }
    };
    {
        auto lock = m_app->plugins().lock();
        m_app->plugins().push(lock, std::make_unique<Throwing>());
    }
    auto result = shell::bridge::route(m_app->plugins(), *m_app,
                                       request("plugin:throwing|go", Page::Local, "main"));
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with("Command go failed: ")) << result.error();
}

} // namespace
