#include "shell/recovery.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using shell::AfterCrash;
using shell::CrashPolicy;
using shell::LoadFailure;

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
    };
}

std::string expected_page(std::string_view title, std::string_view message, std::string_view note,
                          std::string_view button) {
    return "<title>" + std::string(title) + "</title><p>" + std::string(message) + "</p><p>" +
           std::string(note) + "</p><button type=\"button\" onclick=\"location.reload()\">" +
           std::string(button) + "</button><style>p { margin: 0 }</style>";
}

TEST(LoadFailurePage, gives_each_failure_its_words) {
    struct Case {
        LoadFailure failure;
        std::string_view title, message, note, button;
    };
    Case const cases[] = {
        {LoadFailure::NoNetwork, "offline", "no network", "on network change", "retry 1"},
        {LoadFailure::HostNotFound, "unknown example.org", "example.org: no such name",
         "on network change", "retry 2"},
        {LoadFailure::ServerUnreachable, "unreachable", "example.org does not answer",
         "on network change", "retry 3"},
        {LoadFailure::SecureConnection, "insecure", "no secure link with example.org",
         "on network change", "retry 4"},
        {LoadFailure::Other, "failed", "example.org failed", "on network change", "retry 5"},
    };
    auto const pages = test_pages();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(shell::load_failure_page(pages, c.failure, "example.org"),
                  expected_page(c.title, c.message, c.note, c.button));
    }
}

// The host comes from the address that failed: it is text on the page, never markup and never
// a placeholder; the application's words are text too.
TEST(LoadFailurePage, writes_the_host_and_the_words_as_text) {
    auto pages = test_pages();
    pages.server_unreachable = {"<b>&</b>", "{host} 'x'", "\"go\""};
    auto html = shell::load_failure_page(pages, LoadFailure::ServerUnreachable,
                                         "a<script>x('1')</script>\"&b{note}{title}");
    EXPECT_EQ(html, expected_page("&lt;b&gt;&amp;&lt;/b&gt;",
                                  "a&lt;script&gt;x(&#39;1&#39;)&lt;/script&gt;&quot;&amp;b{note}"
                                  "{title} &#39;x&#39;",
                                  "on network change", "&quot;go&quot;"));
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
        auto html = shell::load_failure_page(pages, failure, "example.org");
        EXPECT_NE(html.find("<title>example.org</title>"), std::string::npos) << html;
        EXPECT_EQ(visible_text(html, "example.org"), "↻") << html;
        EXPECT_NE(html.find("onclick=\"location.reload()\""), std::string::npos) << html;
    }
    EXPECT_EQ(visible_text(shell::crash_page(pages), ""), "↻");
}

TEST(CrashPolicy, reloads_unless_the_previous_crash_was_a_short_time_ago) {
    struct Case {
        char const* name;
        std::vector<CrashPolicy::Clock::duration> crashes;
        std::vector<AfterCrash> actions;
    };
    auto const R = AfterCrash::Reload;
    auto const E = AfterCrash::ShowError;
    Case const cases[] = {
        {"first crash", {0s}, {R}},
        {"again soon after", {0s, 5s}, {R, E}},
        {"again just before the limit", {0s, 29s}, {R, E}},
        {"again at the limit", {0s, 30s}, {R, R}},
        {"again long after", {0s, 10min}, {R, R}},
        // Each crash counts from the one before it, whatever was done about it.
        {"a run of quick crashes", {0s, 10s, 20s, 30s}, {R, E, E, E}},
        {"a quick crash after a long quiet", {0s, 5s, 10min, 10min + 5s}, {R, E, R, E}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        CrashPolicy policy;
        auto const start = CrashPolicy::Clock::now();
        std::vector<AfterCrash> actions;
        for (auto at : c.crashes)
            actions.push_back(policy.on_crash(start + at));
        EXPECT_EQ(actions, c.actions);
    }
}

} // namespace
