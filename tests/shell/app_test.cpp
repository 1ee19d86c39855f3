// The portable shell over a fake back end: the window registry, start addresses, the last
// window's exit, and what the shell answers to bridge messages and local requests.

#include "shell/app.hpp"
#include "support/panic.hpp"
#include "tests/common/stub_assets.hpp"
#include "tests/shell/app_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using tolvane::test::FakeRecord;
using Log = std::vector<std::string>;

// Serves only "/index.html". The LocalRequests rows still expect this body for "/" and
// "/any/page", so those requests must reach this path.
class PageAssets final : public tolvane::test::StubAssets {
public:
    std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override {
        if (path != "/index.html")
            return std::nullopt;
        std::string_view const page = "<p>built in</p>";
        return std::vector<std::uint8_t>(page.begin(), page.end());
    }
};

shell::WindowConfig window(std::string label,
                           shell::WindowAddress url = shell::LocalPage{"index.html"}) {
    shell::WindowConfig config;
    config.label = std::move(label);
    config.url = std::move(url);
    return config;
}

// Swaps the fixture's StubAssets for PageAssets, so local requests have a real page to return.
std::unique_ptr<shell::App> build(std::shared_ptr<FakeRecord> record,
                                  std::vector<shell::WindowConfig> windows) {
    return tolvane::test::build_app(std::move(record), std::move(windows),
                                    std::make_unique<PageAssets>());
}

// Runs `app` with `script` as the loop's events, until the script ends (no exit request).
void run_script(std::unique_ptr<shell::App> app, std::shared_ptr<FakeRecord> const& record,
                std::function<void(shell::BackendEvents&, FakeRecord&)> script) {
    record->script = std::move(script);
    // The fake loop throws LoopEnded when the script runs out without an exit request. That throw
    // is the expected way out of run here, not a failure.
    EXPECT_THROW(app->run([](shell::App&, shell::RunEvent const&) {}), tolvane::test::LoopEnded);
}

TEST(WindowRegistry, opens_each_window_at_its_resolved_start_address) {
    auto record = std::make_shared<FakeRecord>();
    auto hosted = *shell::Url::parse("https://tolvane.com/?app=1");
    auto app = build(record, {window("main", shell::ExternalAddress{hosted}),
                              window("page", shell::LocalPage{"index.html"}),
                              window("rooted", shell::LocalPage{"/docs/a.html"}),
                              window("root", shell::LocalPage{""})});
    run_script(std::move(app), record, [](shell::BackendEvents&, FakeRecord&) {});
    EXPECT_EQ(
        record->log,
        (Log{"window main https://tolvane.com/?app=1", "window page app://localhost/index.html",
             "window rooted app://localhost/docs/a.html", "window root app://localhost/"}));
}

TEST(WindowRegistry, a_second_window_of_the_same_label_is_a_setup_failure) {
    auto record = std::make_shared<FakeRecord>();
    // The duplicate comes third. The expected log holds only the first two windows, so windows
    // open in list order and the failing one is never created.
    auto app = build(record, {window("main"), window("other"), window("main")});
    record->script = [](shell::BackendEvents&, FakeRecord&) {};
    ::testing::internal::CaptureStderr();
    try {
        // run must not return: a duplicate label ends setup with a support::Panic. Stderr is
        // captured around it so the panic output does not reach the test output.
        app->run([](shell::App&, shell::RunEvent const&) {});
        ADD_FAILURE() << "no panic";
    } catch (support::Panic const& panic) {
        EXPECT_EQ(panic.message,
                  "Failed to setup app: a window with the label `main` already exists");
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(record->log, (Log{"window main app://localhost/index.html",
                                "window other app://localhost/index.html"}));
}

// Closing one window of two leaves the loop running; closing the last raises the exit request,
// ends the loop and the process with 0.
TEST(WindowRegistryDeathTest, the_last_window_closed_ends_the_process_with_0) {
    // The threadsafe style re-runs the test binary for the death test, so the child builds its own
    // record and app inside `run`.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        auto record = std::make_shared<FakeRecord>();
        auto app = build(record, {window("main"), window("second")});
        // After the first close, the last log entry is still the creation of "second", and the
        // script goes on. This shows one close does not end the loop.
        record->script = [](shell::BackendEvents& events, FakeRecord& record) {
            events.on_window_destroyed(record.window("second"));
            std::fprintf(stderr, "[closed second: %s]", record.log.back().c_str());
            events.on_window_destroyed(record.window("main"));
        };
        // By the time the exit request arrives, the registry is already empty. The regex's ^ and $
        // require that nothing else reaches stderr before the process exits with 0.
        app->run([](shell::App& app, shell::RunEvent const& event) {
            if (std::holds_alternative<shell::ExitRequestedEvent>(event))
                std::fprintf(stderr, "[exit requested, %zu windows]", app.windows().size());
        });
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0),
                "^\\[closed second: window second app://localhost/index.html\\]"
                "\\[exit requested, 0 windows\\]$");
}

struct Reply {
    json id;
    bool ok;
    json answer;
};

// `answer` comes from "value" or "error" depending on "ok". The malformed rows expect a null id,
// so those replies carry no usable id.
Reply reply(std::string const& text) {
    auto parsed = json::parse(text);
    return {parsed["id"], parsed["ok"].get<bool>(),
            parsed["ok"].get<bool>() ? parsed["value"] : parsed["error"]};
}

// The origin fills origin, location_origin and the url's prefix alike. `request` is embedded as a
// JSON string, not as a nested object.
std::string bridge_message(std::string key, std::string origin, std::string request) {
    return json{{"key", std::move(key)},         {"origin", origin},
                {"location_origin", origin},     {"ancestors", json::array()},
                {"url", origin + "/index.html"}, {"request", std::move(request)}}
        .dump();
}

// The text a web view posts becomes a call of the window it came from, and its answer a text.
TEST(BridgeMessages, are_parsed_decided_and_answered_for_the_window_they_came_from) {
    auto record = std::make_shared<FakeRecord>();
    auto app = build(record, {window("main"), window("other")});
    auto const key = app->bridge().invocation_key();
    std::string const title = R"({"id":7,"cmd":"plugin:window|title"})";
    struct Row {
        char const* name;
        char const* window;
        std::optional<std::string> text;
        json id;
        bool ok;
        json answer;
    };
    // Each row is sent from the window it names. The key check, the text and JSON parsing, and the
    // id limit are refused with their own messages, while the grant refuses other windows and
    // remote origins with the ACL text. The error text makes 9007199254740991 the largest id
    // accepted.
    std::vector<Row> const rows = {
        {"local call", "main", bridge_message(key, "app://localhost", title), 7, true, "Tolvane"},
        {"the largest id", "main",
         bridge_message(key, "app://localhost",
                        R"({"id":9007199254740991,"cmd":"plugin:window|title"})"),
         9007199254740991u, true, "Tolvane"},
        {"another window", "other", bridge_message(key, "app://localhost", title), 7, false,
         "Command plugin:window|title not allowed by ACL"},
        {"remote page", "main", bridge_message(key, "https://tolvane.com", title), 7, false,
         "Command plugin:window|title not allowed by ACL"},
        {"wrong key", "main", bridge_message("0", "app://localhost", title), 7, false,
         "invalid invoke key"},
        {"not a text", "main", std::nullopt, nullptr, false,
         "malformed bridge message: not a text"},
        {"not json", "main", "{", nullptr, false,
         "malformed bridge message: the message is not valid JSON"},
        {"an id the page cannot hold", "main",
         bridge_message(key, "app://localhost",
                        R"({"id":18446744073709551615,"cmd":"plugin:window|title"})"),
         nullptr, false,
         "malformed bridge message: the request's `id` is larger than 9007199254740991"},
    };
    std::vector<std::string> replies;
    // Replies are collected by reference inside the loop and checked only after run ends. The size
    // assertion below confirms the script actually ran.
    run_script(std::move(app), record, [&](shell::BackendEvents& events, FakeRecord& record) {
        for (auto const& row : rows)
            replies.push_back(events.on_message(record.window(row.window), row.text));
    });
    ASSERT_EQ(replies.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        auto got = reply(replies[i]);
        EXPECT_EQ(got.id, rows[i].id);
        EXPECT_EQ(got.ok, rows[i].ok);
        EXPECT_EQ(got.answer, rows[i].answer);
    }
}

// "%00" and "%zz" are refused as invalid paths, one percent-decoding to a NUL byte and the other
// not decodable. A host other than localhost is refused as not local.
TEST(LocalRequests, are_served_from_the_assets_or_refused_with_the_reason) {
    auto record = std::make_shared<FakeRecord>();
    auto app = build(record, {window("main")});
    using Kind = shell::LocalError::Kind;
    struct Row {
        char const* uri;
        std::optional<Kind> refused;
    };
    Row const rows[] = {
        {"app://localhost/", std::nullopt},
        {"app://localhost/any/page", std::nullopt},
        {"app://localhost/%00", Kind::InvalidPath},
        {"app://localhost/%zz", Kind::InvalidPath},
        {"app://elsewhere/index.html", Kind::NotLocalOrigin},
    };
    run_script(std::move(app), record, [&](shell::BackendEvents& events, FakeRecord&) {
        for (auto const& row : rows) {
            SCOPED_TRACE(row.uri);
            auto answer = events.on_local_request(row.uri);
            if (!row.refused) {
                ASSERT_TRUE(answer.has_value()) << answer.error().message;
                EXPECT_EQ(std::string(answer->body.begin(), answer->body.end()), "<p>built in</p>");
                // The type follows the served "/index.html", even for the request whose path was
                // "/any/page".
                EXPECT_EQ(answer->mime_type, "text/html");
            } else {
                ASSERT_FALSE(answer.has_value());
                EXPECT_EQ(answer.error().kind, *row.refused);
            }
        }
    });
}

} // namespace
