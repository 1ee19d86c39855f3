#include "shell/recovery.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using shell::AfterCrash;
using shell::CrashPolicy;
using shell::LoadFailure;
using shell::Retry;

// A template and words of the test's own, each telling which page and which note it is. The
// style sheet's braces are no placeholders.
shell::RecoveryPages test_pages() {
    return {
        .page = "<title>{title}</title><p>{message}</p><p>{note}</p>{button}"
                "<style>p { margin: 0 }</style>",
        .no_network = {"offline", "no network", "retry 1"},
        .host_not_found = {"unknown {host}", "{host}: no such name", "retry 2"},
        .server_unreachable = {"unreachable", "{host} does not answer", "retry 3"},
        .secure_connection = {"insecure", "no secure link with {host}", "retry 4"},
        .other = {"failed", "{host} failed", "retry 5"},
        .crash = {"crashed", "stopped twice", "reload"},
        .note_on_network_change = "on network change",
        .note_after_delay = "again in {seconds} s",
        .unresponsive = {"hung", "wait", "reload"},
    };
}

std::string expected_page(std::string_view title, std::string_view message, std::string_view note,
                          std::string_view button) {
    return "<title>" + std::string(title) + "</title><p>" + std::string(message) + "</p><p>" +
           std::string(note) + "</p><button type=\"button\" onclick=\"location.reload()\">" +
           std::string(button) + "</button><style>p { margin: 0 }</style>";
}

// Each failure gets its own words, and a note that promises only what the shell will do: a
// reload on a network change, a retry after the wait given, or nothing.
TEST(LoadFailurePage, gives_each_failure_its_words_and_the_note_of_how_it_is_tried_again) {
    struct Case {
        LoadFailure failure;
        std::string_view title, message, note, button;
    };
    Case const cases[] = {
        {LoadFailure::NoNetwork, "offline", "no network", "on network change", "retry 1"},
        {LoadFailure::HostNotFound, "unknown example.org", "example.org: no such name",
         "on network change", "retry 2"},
        {LoadFailure::ServerUnreachable, "unreachable", "example.org does not answer",
         "again in 20 s", "retry 3"},
        {LoadFailure::SecureConnection, "insecure", "no secure link with example.org", "",
         "retry 4"},
        {LoadFailure::Other, "failed", "example.org failed", "on network change", "retry 5"},
    };
    auto const pages = test_pages();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(shell::load_failure_page(pages, c.failure, "example.org", 20s),
                  expected_page(c.title, c.message, c.note, c.button));
    }
}

// The host comes from the address that failed: it is text on the page, never markup and never
// a placeholder; the application's words are text too.
TEST(LoadFailurePage, writes_the_host_and_the_words_as_text) {
    auto pages = test_pages();
    pages.server_unreachable = {"<b>&</b>", "{host} 'x'", "\"go\""};
    auto html = shell::load_failure_page(pages, LoadFailure::ServerUnreachable,
                                         "a<script>x('1')</script>\"&b{note}{seconds}", 5s);
    EXPECT_EQ(html, expected_page("&lt;b&gt;&amp;&lt;/b&gt;",
                                  "a&lt;script&gt;x(&#39;1&#39;)&lt;/script&gt;&quot;&amp;b{note}"
                                  "{seconds} &#39;x&#39;",
                                  "again in 5 s", "&quot;go&quot;"));
}

TEST(CrashPage, has_the_crash_words_no_note_and_the_reload_button) {
    EXPECT_EQ(shell::crash_page(test_pages()),
              expected_page("crashed", "stopped twice", "", "reload"));
}

// Without the application's pages the shell still shows which host failed and a button, but
// no words in any language: nothing is left once the tags, the host and the symbol are gone.
TEST(WordlessPages, show_only_the_host_and_a_reload_symbol) {
    auto const pages = shell::RecoveryPages::wordless();
    auto visible_text = [](std::string html, std::string_view host) {
        std::string text;
        bool in_tag = false;
        for (char c : html) {
            if (c == '<' || c == '>')
                in_tag = c == '<';
            else if (!in_tag && c != ' ' && c != '\n')
                text += c;
        }
        for (auto at = text.find(host); !host.empty() && at != std::string::npos;
             at = text.find(host))
            text.erase(at, host.size());
        return text;
    };
    for (auto failure :
         {LoadFailure::NoNetwork, LoadFailure::HostNotFound, LoadFailure::ServerUnreachable,
          LoadFailure::SecureConnection, LoadFailure::Other}) {
        SCOPED_TRACE(static_cast<int>(failure));
        auto html = shell::load_failure_page(pages, failure, "example.org", 5s);
        EXPECT_NE(html.find("<title>example.org</title>"), std::string::npos) << html;
        EXPECT_EQ(visible_text(html, "example.org"), "↻") << html;
        EXPECT_NE(html.find("onclick=\"location.reload()\""), std::string::npos) << html;
    }
    EXPECT_EQ(visible_text(shell::crash_page(pages), ""), "↻");
    EXPECT_EQ(pages.unresponsive.message, "");
}

TEST(RetryFor, retries_by_itself_only_where_something_can_change) {
    struct Case {
        LoadFailure failure;
        Retry retry;
    };
    Case const cases[] = {
        {LoadFailure::NoNetwork, Retry::OnNetworkChange},
        {LoadFailure::HostNotFound, Retry::OnNetworkChange},
        {LoadFailure::ServerUnreachable, Retry::AfterDelay},
        {LoadFailure::SecureConnection, Retry::Never},
        {LoadFailure::Other, Retry::OnNetworkChange},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.failure));
        EXPECT_EQ(shell::retry_for(c.failure), c.retry);
    }
}

TEST(RetrySchedule, waits_twice_as_long_each_time_up_to_a_ceiling_and_starts_again_after_a_reset) {
    shell::RetrySchedule schedule;
    std::vector<std::chrono::seconds> waits;
    for (int i = 0; i < 8; ++i)
        waits.push_back(schedule.next());
    EXPECT_EQ(waits, (std::vector<std::chrono::seconds>{5s, 10s, 20s, 40s, 80s, 120s, 120s, 120s}));
    schedule.reset();
    EXPECT_EQ(schedule.next(), 5s);
}

TEST(CrashPolicy, reloads_unless_the_previous_crash_was_a_short_time_ago_or_the_user_reloaded) {
    // A crash at a time, or (`user_reload`) the user's reload at that time.
    struct Event {
        CrashPolicy::Clock::duration at;
        bool user_reload = false;
    };
    struct Case {
        char const* name;
        std::vector<Event> events;
        std::vector<AfterCrash> actions;
    };
    auto const R = AfterCrash::Reload;
    auto const E = AfterCrash::ShowError;
    Case const cases[] = {
        {"first crash", {{0s}}, {R}},
        {"again soon after", {{0s}, {5s}}, {R, E}},
        {"again just before the limit", {{0s}, {29s}}, {R, E}},
        {"again at the limit", {{0s}, {30s}}, {R, R}},
        {"again long after", {{0s}, {10min}}, {R, R}},
        // Each crash counts from the one before it, whatever was done about it.
        {"a run of quick crashes", {{0s}, {10s}, {20s}, {30s}}, {R, E, E, E}},
        {"a quick crash after a long quiet", {{0s}, {5s}, {10min}, {10min + 5s}}, {R, E, R, E}},
        // The user's reload from the error page: the next crash reloads, the one after it
        // counts from there.
        {"a crash right after the user's reload",
         {{0s}, {5s}, {6s, true}, {7s}, {8s}},
         {R, E, R, E}},
        {"the user's reload before any crash", {{0s, true}, {1s}}, {R}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        CrashPolicy policy;
        auto const start = CrashPolicy::Clock::now();
        std::vector<AfterCrash> actions;
        for (auto const& event : c.events) {
            if (event.user_reload)
                policy.on_user_reload();
            else
                actions.push_back(policy.on_crash(start + event.at));
        }
        EXPECT_EQ(actions, c.actions);
    }
}

} // namespace
