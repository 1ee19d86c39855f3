// The script bridge in the real web view: local pages on the shell's origin and remote pages
// from a loopback server call commands through the page's one bridge function and report the
// answers in their title, which the harness prints.
#include "tests/common/http_server.hpp"
#include "tests/common/process.hpp"
#include "tests/shell/gtk/bridge_pages.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using tolvane::test::HttpRequest;
using tolvane::test::HttpResponse;
using tolvane::test::HttpServer;
using tolvane::test::Process;
using tolvane::test::wait_until;

constexpr auto page_limit = 60s;

std::string with_common(std::string_view body) {
    return "<!doctype html><html><head><script>" +
           std::string(tolvane::test::bridge_pages::common_script) +
           "</script></head><body><script>" + std::string(body) + "</script></body></html>";
}

// Tries every way a page-world script might reach the native side as something it is not.
constexpr std::string_view remote_script = R"JS(
(async () => {
  const t = window.__test;
  const report = { webkit: typeof window.webkit, invoke: typeof window.__shell_invoke, calls: {} };
  for (const cmd of ['plugin:window|title', 'plugin:app|version', 'plugin:tray|new', 'greet'])
    report.calls[cmd] = await t.call(cmd);
  report.calls['channel fetch'] = await t.call('plugin:channel|fetch', { id: 'x' });
  // Forge the request: extra fields claiming the local origin and a key.
  report.forged_request = await t.raw(JSON.stringify({ id: 900, cmd: 'plugin:window|title',
    origin: 'app://localhost', location_origin: 'app://localhost', ancestors: [], key: 'k' }));
  // Forge what the page world sees of its own origin.
  try {
    Object.defineProperty(window, 'origin', { get: () => 'app://localhost' });
    Object.defineProperty(Location.prototype, 'origin', { get: () => 'app://localhost' });
    Object.defineProperty(Location.prototype, 'href', { get: () => 'app://localhost/' });
    Object.defineProperty(Location.prototype, 'ancestorOrigins', { get: () => [] });
  } catch (error) { report.forge_error = String(error); }
  const stringify = JSON.stringify;
  JSON.stringify = (value) => stringify(value).replace(/http:\/\/127\.0\.0\.1:\d+/g, 'app://localhost');
  report.page_origin = self.origin;
  report.calls['after forging'] = await t.call('plugin:window|title');
  JSON.stringify = stringify;
  // A local iframe: the local scheme refuses to be framed by a remote page. A blocked frame
  // fires no event, so a remote frame added after it marks when its load would have started.
  const messages = [];
  window.addEventListener('message', (event) => messages.push(String(event.data)));
  const local = document.createElement('iframe');
  local.src = 'app://localhost/framed.html';
  document.body.appendChild(local);
  await new Promise((resolve) => {
    const marker = document.createElement('iframe');
    marker.onload = resolve;
    marker.src = '/frame.html';
    document.body.appendChild(marker);
  });
  report.frame_messages = messages;
  t.report(report);
})();
)JS";

constexpr std::string_view frame_script = R"JS(
(async () => { parent.postMessage('frame:' + await window.__test.call('plugin:window|title'), '*'); })();
)JS";

// Keeps calling; after 20 answers it asks the shell to load the local origin, and goes on
// calling until it is gone. Every answer is posted to the server.
constexpr std::string_view race_script = R"JS(
(async () => {
  let answers = 0;
  const post = (text) => fetch('/answer', { method: 'POST', body: text, keepalive: true });
  for (;;) {
    const batch = [];
    for (let i = 0; i < 8; ++i) batch.push(window.__test.call('plugin:window|title').then(post));
    await Promise.all(batch);
    answers += 8;
    if (answers === 24) document.title = 'navigate:app://localhost/after.html';
  }
})();
)JS";

// Sends a subframe, an about:blank frame of its own and then the top frame into the local
// origin. Each attempt is followed by a frame from the remote site; the engine has decided on
// the attempt by the time that frame has loaded.
constexpr std::string_view escape_script = R"JS(
(async () => {
  const messages = [];
  window.addEventListener('message', (event) => messages.push(String(event.data)));
  const marker = () => new Promise((resolve) => {
    const frame = document.createElement('iframe');
    frame.onload = resolve;
    frame.src = '/marker.html';
    document.body.appendChild(frame);
  });
  const sub = document.createElement('iframe');
  sub.src = 'app://localhost/framed.html';
  document.body.appendChild(sub);
  await marker();
  const blank = document.createElement('iframe');
  document.body.appendChild(blank);
  blank.contentWindow.location.href = 'app://localhost/framed.html?blank';
  await marker();
  location.href = 'app://localhost/after.html';
  await marker();
  await marker();
  window.__test.report({ frame_messages: messages, still_at: location.pathname });
})();
)JS";

// The web process of a harness, wherever it sits below it.
std::optional<pid_t> web_process_of(pid_t harness) {
    std::vector<pid_t> pending{harness};
    while (!pending.empty()) {
        pid_t const pid = pending.back();
        pending.pop_back();
        for (pid_t child : tolvane::test::children_of(pid)) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string name;
            if (std::getline(comm, name) && name.starts_with("WebKitWebProces"))
                return child;
            pending.push_back(child);
        }
    }
    return std::nullopt;
}

// The most memory a process has held at once, in KiB, as the kernel counts it.
std::optional<long> peak_memory_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return std::nullopt;
}

class Bridge : public testing::Test {
protected:
    std::unique_ptr<Process> start(std::string label, std::string url, bool probe_key = false,
                                   char const* harness = BRIDGE_HARNESS) {
        std::vector<std::string> argv{harness, "--label=" + label, "--url=" + url};
        if (probe_key)
            argv.push_back("--probe-key");
        return std::make_unique<Process>(argv, m_profile.env());
    }

    // The whole lines the harness has written so far that start with `start`, without it.
    static std::vector<std::string> lines(Process& process, std::string_view start) {
        auto text = process.stderr_text();
        // Only whole lines: the harness may be writing the last one.
        std::istringstream all(text.substr(0, text.rfind('\n') + 1));
        std::vector<std::string> found;
        for (std::string line; std::getline(all, line);)
            if (line.starts_with(start))
                found.push_back(line.substr(start.size()));
        return found;
    }

    // The titles the page has taken that start with `prefix`, without it.
    static std::vector<std::string> titles(Process& process, std::string_view prefix) {
        return lines(process, "TITLE " + std::string(prefix));
    }

    // The JSON of the first title that starts with `prefix`.
    static json title(Process& process, std::string_view prefix) {
        bool seen = wait_until(
            [&] { return !titles(process, prefix).empty() || !process.running(); }, page_limit);
        auto found = titles(process, prefix);
        if (!seen || found.empty()) {
            ADD_FAILURE() << "no title " << prefix << "; the harness wrote:\n"
                          << process.stderr_text();
            return json();
        }
        return json::parse(found.front());
    }

    // The page's report, assembled from its parts.
    static json report(Process& process) {
        auto keys = title(process, "report:");
        if (!keys.is_array())
            return json();
        json report = json::object();
        for (auto const& part : titles(process, "part:")) {
            auto entry = json::parse(part);
            report[entry[0].get<std::string>()] = entry[1];
        }
        EXPECT_EQ(report.size(), keys.size()) << report.dump();
        return report;
    }

    static bool served(Process& process, std::string_view path) {
        return process.stderr_text().find("SERVED " + std::string(path) + "\n") !=
               std::string::npos;
    }

    // The remote site: its pages by path, and every answer its pages post back.
    static HttpResponse remote_site(HttpRequest const& request) {
        static std::map<std::string, std::string> const pages{
            {"/remote.html", with_common(remote_script)},
            {"/frame.html", with_common(frame_script)},
            {"/race.html", with_common(race_script)},
            {"/escape.html", with_common(escape_script)},
        };
        HttpResponse response{{"Access-Control-Allow-Origin: *"}, {}};
        if (request.method == "POST")
            return response;
        auto page = pages.find(request.path.substr(0, request.path.find('?')));
        if (page == pages.end())
            response.status = 404;
        else
            response.body = page->second;
        return response;
    }

    std::vector<std::string> posted() const {
        std::vector<std::string> bodies;
        for (auto const& request : m_server.requests())
            if (request.method == "POST")
                bodies.push_back(request.body);
        return bodies;
    }

    HttpServer m_server{&remote_site};
    tolvane::test::TempProfile m_profile;
};

constexpr std::string_view not_allowed = "err:Command plugin:window|title not allowed by ACL";

TEST_F(Bridge, a_local_page_of_main_gets_exactly_the_granted_answers) {
    auto harness =
        start("main", "app://localhost/local.html?remote=" + std::to_string(m_server.port()));
    auto report = this->report(*harness);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["webkit"], "undefined");
    EXPECT_EQ(report["invoke"], "function");
    json const expected = {
        {"plugin:window|title", "ok:\"Tolvane\""},
        {"plugin:window|set_title", "err:Command plugin:window|set_title not allowed by ACL"},
        {"plugin:log|log", "err:Command plugin:log|log not allowed by ACL"},
        {"plugin:tray|new", "err:plugin tray not found"},
        {"plugin:webview|internal_toggle_devtools",
         "err:Command internal_toggle_devtools not found"},
        {"plugin:window|activity_name", "err:Command activity_name not found"},
        {"greet", "err:Command greet not found"},
        {"own channel", "ok:[\"hello\"]"},
        {"foreign channel", "err:no such channel"},
    };
    EXPECT_EQ(report["calls"], expected);
    // A remote iframe inside the local page is remote, and so is a srcdoc frame.
    EXPECT_EQ(report["frame"], "frame:" + std::string(not_allowed));
    EXPECT_EQ(report["srcdoc"], not_allowed);
}

TEST_F(Bridge, malformed_messages_get_an_error_reply_and_the_bridge_keeps_answering) {
    auto harness = start("main", "app://localhost/local.html");
    auto report = this->report(*harness);
    ASSERT_TRUE(report.is_object());
    struct Case {
        char const* name;
        json id;
        char const* error;
    };
    Case const cases[] = {
        {"not json", nullptr, "malformed bridge message: the request is not valid JSON"},
        {"no command", 5, "malformed bridge message: the request has no command name `cmd`"},
        {"not a text", nullptr, "malformed bridge message: the request is not a text"},
        {"oversized", 8, "malformed bridge message: longer than 1048576 bytes"},
        {"oversized, id not first", nullptr, "malformed bridge message: longer than 1048576 bytes"},
        {"oversized, id not JSON", nullptr, "malformed bridge message: longer than 1048576 bytes"},
        {"oversized, string id", "eight", "malformed bridge message: longer than 1048576 bytes"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const& text = report["malformed"][c.name];
        ASSERT_TRUE(text.is_string());
        EXPECT_EQ(json::parse(text.get<std::string>()),
                  (json{{"id", c.id}, {"ok", false}, {"error", c.error}}));
    }
    std::string const too_long = "err:malformed bridge message: longer than 1048576 bytes";
    json const rejected = {
        {"oversized", too_long},
        {"just over the limit with the caller fields", too_long},
        {"over the limit in UTF-8 only", too_long},
        {"nested too deep",
         "err:malformed bridge message: the request is nested deeper than 64 levels"},
        {"lone surrogate", "err:malformed bridge message: the request is not valid JSON: a string "
                           "holds half of a UTF-16 surrogate pair"},
    };
    EXPECT_EQ(report["rejected"], rejected);
    json const ids = {
        {"9007199254740991",
         {{"matches", true}, {"ok", true}, {"value", "Tolvane"}, {"error", nullptr}}},
        {"18446744073709551615",
         {{"matches", true},
          {"ok", false},
          {"value", nullptr},
          {"error",
           "malformed bridge message: the request's `id` is larger than 9007199254740991"}}},
    };
    EXPECT_EQ(report["ids"], ids);
    EXPECT_EQ(report["after_malformed"], "ok:\"Tolvane\"");
    EXPECT_TRUE(harness->running());
}

// A huge request is refused before anything parses or copies it: ten 50 MB requests take
// the web process no more memory than the page's own texts, where one parse took gigabytes.
TEST_F(Bridge, huge_requests_are_refused_without_being_parsed_or_copied) {
    auto peak = [&](int calls) -> std::optional<long> {
        auto harness = start("main", "app://localhost/huge.html?calls=" + std::to_string(calls));
        auto report = this->report(*harness);
        EXPECT_EQ(report["after"], "ok:\"Tolvane\"");
        if (calls > 0) {
            std::string const too_long = "malformed bridge message: longer than 1048576 bytes";
            EXPECT_EQ(report["invoke"], json::array({"err:" + too_long}));
            json const raw = {{"id", 7}, {"ok", false}, {"error", too_long}};
            EXPECT_EQ(report["raw"], json::array({raw}));
        }
        auto web_process = web_process_of(harness->pid());
        if (!web_process)
            return std::nullopt;
        return peak_memory_kib(*web_process);
    };
    auto const alone = peak(0);
    auto const with_calls = peak(5);
    ASSERT_TRUE(alone && with_calls);
    // Two copies of one text's size; parsing the raw request once takes more than a gigabyte.
    EXPECT_LT(*with_calls - *alone, 2 * 50 * 1024) << *alone << " KiB without the calls";
}

// document.open() clears the window's event listeners; every call still settles, with its answer.
TEST_F(Bridge, every_call_settles_after_the_page_replaces_its_document) {
    auto harness = start("main", "app://localhost/reopened.html");
    auto report = this->report(*harness);
    ASSERT_TRUE(report.is_object());
    json const title = "ok:\"Tolvane\"";
    json const expected = {{"before", title},     {"in_flight", title}, {"while_empty", title},
                           {"written", title},    {"after", title},     {"in_flight_alone", title},
                           {"while_open", title}, {"again", title}};
    EXPECT_EQ(report, expected);
    // The engine injects the bridge again into a written document: each call still goes to
    // the native side once (the page numbers its calls from 1).
    auto calls = lines(*harness, "CALL ");
    std::ranges::sort(calls);
    EXPECT_EQ(calls, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST_F(Bridge, a_local_page_in_a_window_of_another_label_is_refused) {
    auto harness = start("other", "app://localhost/local.html");
    auto report = this->report(*harness);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["calls"]["plugin:window|title"], not_allowed);
    EXPECT_EQ(report["calls"]["plugin:tray|new"], "err:Command plugin:tray|new not allowed by ACL");
    // The application's own commands and the channel fetch do not depend on the window.
    EXPECT_EQ(report["calls"]["greet"], "err:Command greet not found");
    EXPECT_EQ(report["calls"]["own channel"], "ok:[\"hello\"]");
}

TEST_F(Bridge, a_remote_page_passes_for_no_command_however_it_forges_its_origin) {
    auto harness = start("main", m_server.url("/remote.html"));
    auto report = this->report(*harness);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["webkit"], "undefined");
    json const expected = {
        {"plugin:window|title", not_allowed},
        {"plugin:app|version", "err:Command plugin:app|version not allowed by ACL"},
        {"plugin:tray|new", "err:Command plugin:tray|new not allowed by ACL"},
        {"greet", "err:Command greet not allowed by ACL"},
        {"channel fetch", "err:no such channel"},
        {"after forging", not_allowed},
    };
    EXPECT_EQ(report["calls"], expected);
    // The page world really saw the forged origin, and the bridge did not.
    EXPECT_EQ(report["page_origin"], "app://localhost");
    EXPECT_FALSE(report.contains("forge_error")) << report["forge_error"];
    EXPECT_EQ(json::parse(report["forged_request"].get<std::string>()),
              (json{{"id", 900},
                    {"ok", false},
                    {"error", "Command plugin:window|title not allowed by ACL"}}));
    // The local iframe was never even requested from the local origin, so it made no call.
    for (auto const& message : report["frame_messages"])
        EXPECT_FALSE(message.get<std::string>().starts_with("framed:")) << message;
    EXPECT_FALSE(served(*harness, "/framed.html"));
    EXPECT_FALSE(served(*harness, "/common.js"));
}

TEST_F(Bridge, a_remote_page_calling_while_the_shell_navigates_to_the_local_origin_gets_nothing) {
    auto harness = start("main", m_server.url("/race.html"));
    auto after = this->report(*harness);
    ASSERT_TRUE(after.is_object());
    // The navigation happened and the local page that replaced the remote one is local.
    EXPECT_EQ(after["after"], "ok:\"Tolvane\"");
    auto const answers = posted();
    EXPECT_GE(answers.size(), 24u);
    for (auto const& answer : answers)
        ASSERT_EQ(answer, not_allowed);
}

// A back end built without the scheme's registration as local: the navigation policy alone
// keeps a remote page's subframes and top frame out of the local origin.
TEST_F(Bridge, the_navigation_policy_alone_keeps_a_remote_page_out_of_the_local_origin) {
    auto harness =
        start("main", m_server.url("/escape.html"), false, BRIDGE_HARNESS_SCHEME_NOT_LOCAL);
    auto report = this->report(*harness);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["still_at"], "/escape.html") << report.dump();
    EXPECT_EQ(report["frame_messages"], json::array());
    EXPECT_FALSE(served(*harness, "/framed.html"));
    EXPECT_FALSE(served(*harness, "/after.html"));
}

// Only what a remote page starts is refused: a local page goes on to another local page, and
// the shell's own load enters the local origin from a remote page.
TEST_F(Bridge, local_pages_and_the_shell_still_navigate_into_the_local_origin) {
    struct Case {
        char const* name;
        std::string url;
    };
    Case const cases[] = {
        {"a local page", "app://localhost/hop.html"},
        {"the shell from a remote page", m_server.url("/race.html")},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto harness = start("main", c.url, false, BRIDGE_HARNESS_SCHEME_NOT_LOCAL);
        auto report = this->report(*harness);
        ASSERT_TRUE(report.is_object());
        EXPECT_EQ(report["after"], "ok:\"Tolvane\"");
    }
}

// The shell's recovery reloads a local page that it loaded over a remote one: the reload is the
// shell's own load, which the navigation policy lets in.
TEST_F(Bridge, a_local_page_the_shell_loaded_over_a_remote_one_comes_back_after_a_crash) {
    auto harness = start("main", m_server.url("/race.html"));
    ASSERT_EQ(this->report(*harness)["after"], "ok:\"Tolvane\"");
    std::optional<pid_t> web_process;
    ASSERT_TRUE(wait_until(
        [&] {
            auto found = tolvane::test::web_processes_of(harness->pid());
            if (!found.empty())
                web_process = found.front();
            return web_process.has_value();
        },
        page_limit));
    kill(*web_process, SIGKILL);
    EXPECT_TRUE(wait_until([&] { return titles(*harness, "report:").size() == 2; }, page_limit))
        << harness->stderr_text();
}

TEST_F(Bridge, a_call_without_this_runs_invocation_key_never_reaches_the_tables) {
    // Posted straight from the bridge's own world with every field claiming a local caller.
    auto harness = start("main", "app://localhost/local.html", /*probe_key=*/true);
    auto replies = title(*harness, "keyprobe:");
    ASSERT_TRUE(replies.is_array()) << replies.dump();
    ASSERT_EQ(replies.size(), 2u);
    for (auto const& reply : replies)
        EXPECT_EQ(json::parse(reply.get<std::string>()),
                  (json{{"id", 1}, {"ok", false}, {"error", "invalid invoke key"}}));
}

} // namespace
