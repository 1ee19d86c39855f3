/*
 * Tests the shell's navigation rules: the guard that shuts the local app: scheme out of a web view
 * once a non-local document may be in it, the scheme and host predicates, and NavigationPolicy,
 * which turns each navigation action into load, open_outside or refuse. Guard cases are scripts of
 * Step events replayed in order on one fresh guard, since each answer depends on what was allowed
 * before. expect_own_load announces the shell's own next load, which may_navigate and may_show
 * then match. The policy tests show that only actions that end in load feed the guard's state.
 */
#include "shell/navigation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::Frame;
using shell::LocalNavigationGuard;
using shell::NavigationAction;
using shell::NavigationPolicy;
using shell::NavigationVerdict;

// One event in a web view's life, and what the guard must answer to it.
struct Step {
    // own_load is the shell announcing its own load; navigate asks may_navigate, and show_top and
    // show_sub ask may_show for the top frame or a subframe.
    enum Kind { own_load, navigate, show_top, show_sub } kind;
    std::string address;
    // Ignored for own_load steps, which have no answer to check.
    bool allowed = true;
};

struct Case {
    char const* name;
    std::vector<Step> steps;
};

TEST(LocalNavigationGuard, refuses_the_local_scheme_once_a_non_local_document_may_be_there) {
    using enum Step::Kind;
    // Traced for the remote top document: the first https navigation is allowed and marks the view
    // mixed, and from then on every app: address is refused however it is spelled or whatever host
    // it names, while web addresses still load. about:blank and about:srcdoc keep a local view
    // local, so a local page may still follow them. An own load admits its address once: after
    // that navigation, the document may show in the top frame but is refused in a subframe, and
    // the same address asked again is refused. A second own load replaces the first, so only the
    // newer address is admitted. Remote documents show in either frame.
    Case const cases[] = {
        {"local pages among themselves",
         {{own_load, "app://localhost/"},
          {navigate, "app://localhost/", true},
          {navigate, "app://localhost/next.html", true},
          {navigate, "about:blank", true},
          {navigate, "about:srcdoc", true},
          {navigate, "app://localhost/framed.html", true},
          {show_sub, "app://localhost/framed.html", true}}},
        {"a remote top document",
         {{own_load, "https://tolvane.com/?app=1"},
          {navigate, "https://tolvane.com/?app=1", true},
          {navigate, "app://localhost/", false},
          {navigate, "app://localhost/index.html", false},
          {navigate, "APP://localhost/", false},
          {navigate, "app:foo", false},
          {navigate, "app://evil/", false},
          {navigate, "https://tolvane.com/next", true}}},
        {"a remote frame in a local page",
         {{own_load, "app://localhost/"},
          {navigate, "app://localhost/", true},
          {navigate, "https://example.org/frame", true},
          {navigate, "app://localhost/other.html", false}}},
        // Opaque origins count as remote.
        {"a data frame in a local page",
         {{navigate, "app://localhost/", true},
          {navigate, "data:text/html,hi", true},
          {navigate, "app://localhost/", false}}},
        {"the shell's own load from a remote page, once",
         {{navigate, "https://tolvane.com/", true},
          {own_load, "app://localhost/after.html"},
          {navigate, "app://localhost/after.html", true},
          {show_top, "app://localhost/after.html", true},
          {navigate, "app://localhost/after.html", false}}},
        // A page that guesses the address of the shell's load takes it in a subframe only to
        // have the document refused there.
        {"a page racing the shell's own load into a frame",
         {{navigate, "https://tolvane.com/", true},
          {own_load, "app://localhost/after.html"},
          {navigate, "app://localhost/after.html", true},
          {show_sub, "app://localhost/after.html", false}}},
        {"a newer own load replaces the older",
         {{navigate, "https://tolvane.com/", true},
          {own_load, "app://localhost/a.html"},
          {own_load, "app://localhost/b.html"},
          {navigate, "app://localhost/a.html", false},
          {navigate, "app://localhost/b.html", true}}},
        {"remote documents may show anywhere",
         {{navigate, "https://tolvane.com/", true},
          {show_top, "https://tolvane.com/", true},
          {show_sub, "https://example.org/", true}}},
        {"a local page not on the exact local origin",
         {{navigate, "app://localhost:80/", false}, {navigate, "app://LOCALHOST/", false}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh guard per case, since its state is what earlier steps allowed.
        LocalNavigationGuard guard;
        for (auto const& step : c.steps) {
            SCOPED_TRACE(step.address);
            switch (step.kind) {
            case own_load:
                // Both forms are the same address here; the test below passes two different forms.
                guard.expect_own_load(step.address, step.address);
                break;
            case navigate:
                EXPECT_EQ(guard.may_navigate(step.address), step.allowed);
                break;
            case show_top:
                EXPECT_EQ(guard.may_show(step.address, Frame::top), step.allowed);
                break;
            case show_sub:
                EXPECT_EQ(guard.may_show(step.address, Frame::sub), step.allowed);
                break;
            }
        }
    }
}

TEST(LocalNavigationGuard, knows_the_own_load_by_either_form_of_its_address) {
    // The announcement gives the address as asked for and its normalised form; either one is
    // admitted.
    for (auto const* decided : {"APP://localhost/./x/../a.html", "app://localhost/a.html"}) {
        SCOPED_TRACE(decided);
        LocalNavigationGuard guard;
        EXPECT_TRUE(guard.may_navigate("https://tolvane.com/"));
        guard.expect_own_load("APP://localhost/./x/../a.html", "app://localhost/a.html");
        EXPECT_TRUE(guard.may_navigate(decided));
        // Once either form is used, the normalised form is refused, so one announcement admits one
        // navigation.
        EXPECT_FALSE(guard.may_navigate("app://localhost/a.html"));
    }
}

TEST(LocalScheme, is_told_by_the_scheme_alone_in_any_case) {
    // Only the scheme is compared, without regard to case; the host and the rest are not looked
    // at, and an empty address is not local.
    EXPECT_TRUE(shell::on_local_scheme("app://localhost/"));
    EXPECT_TRUE(shell::on_local_scheme("APP://elsewhere/"));
    EXPECT_TRUE(shell::on_local_scheme("app:foo"));
    EXPECT_FALSE(shell::on_local_scheme("https://app/"));
    EXPECT_FALSE(shell::on_local_scheme("apps://localhost/"));
    EXPECT_FALSE(shell::on_local_scheme("about:blank"));
    EXPECT_FALSE(shell::on_local_scheme(""));
}

TEST(LoadableScheme, is_the_web_the_local_scheme_and_the_documents_pages_make) {
    struct Row {
        char const* address;
        bool loadable;
    };
    // Web schemes, the local scheme, about:blank with or without a fragment, about:srcdoc, data:
    // and blob: load; other about: pages, file:, other schemes and addresses with no scheme do
    // not. about:blankness being refused shows the about: name is matched whole, not by prefix.
    Row const rows[] = {
        {"https://tolvane.com/", true},
        {"HTTP://127.0.0.1:8080/", true},
        {"app://localhost/", true},
        {"app://elsewhere/", true}, // the local scheme's own rule refuses it
        {"about:blank", true},
        {"about:blank#top", true},
        {"about:srcdoc", true},
        {"data:text/html,hi", true},
        {"blob:https://tolvane.com/4f1e0c2a", true},
        {"file:///etc/passwd", false},
        {"FILE:///etc/passwd", false},
        {"about:config", false},
        {"about:blankness", false},
        {"mailto:someone@example.org", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"view-source:https://tolvane.com/", false},
        {"ws://tolvane.com/", false},
        {"resource:///org/gtk/x", false},
        {"no scheme", false},
        {"", false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(shell::loadable_scheme(row.address), row.loadable);
    }
}

TEST(OutsideSite, is_any_host_but_the_start_hosts_own_and_those_under_it) {
    struct Row {
        char const* name;
        char const* target;
        bool outside;
        // The start address used by rows that name none.
        char const* start = "https://tolvane.com/?app=1";
    };
    // Compared by host alone: the start host and any name under it are inside, with case, a
    // trailing dot, scheme, port and user info ignored. A name counts as under the start host only
    // when its own labels end with it, so text merely ending in the same letters, the site as user
    // info or in the path, or a parent domain is outside. A numeric start host matches only
    // itself, with no names under it and no other name for the same machine. Starting on the local
    // origin makes every web address outside and keeps the local origin inside.
    Row const rows[] = {
        {"the start address", "https://tolvane.com/?app=1", false},
        {"the site's root, as the built-in page links to it", "https://tolvane.com", false},
        {"another path", "https://tolvane.com/help/faq", false},
        {"a subdomain", "https://aide.tolvane.com/", false},
        {"a deeper subdomain", "https://a.b.tolvane.com/", false},
        {"the host in capitals", "https://TOLVANE.COM/", false},
        {"the fully qualified name", "https://tolvane.com./", false},
        {"plain http", "http://tolvane.com/", false},
        {"another port", "https://tolvane.com:8443/", false},
        {"user information before the host", "https://someone:pw@tolvane.com/", false},
        {"the local origin", "app://localhost/index.html", false},
        {"another site", "https://example.org/", true},
        {"a look-alike ending in the name", "https://eviltolvane.com/", true},
        {"a look-alike starting with the name", "https://tolvane.com.evil.org/", true},
        {"the site as user information", "https://tolvane.com@evil.org/", true},
        {"the site in the path", "https://evil.org/tolvane.com", true},
        {"a parent domain", "https://com/", true},
        {"a look-alike international name", "https://xn--tlvane-wxa.com/", true},
        {"the same look-alike in Unicode", "https://tölvane.com/", true},
        {"an address without a host", "https:tolvane.com", true},
        {"the site's own address by number", "http://127.0.0.1:9000/x", false,
         "http://127.0.0.1:8000/"},
        {"a name under an address by number", "http://a.127.0.0.1/", true,
         "http://127.0.0.1:8000/"},
        {"another name of the same machine", "http://localhost:8000/", true,
         "http://127.0.0.1:8000/"},
        {"an international site in Unicode", "https://xn--tlvane-wxa.com/a", false,
         "https://tölvane.com/"},
        {"a subdomain of an international site", "https://a.xn--tlvane-wxa.com/", false,
         "https://tölvane.com/"},
        {"any web address when the app starts on the local origin", "https://tolvane.com/", true,
         "app://localhost/"},
        {"the local origin when the app starts there", "app://localhost/x", false,
         "app://localhost/"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(shell::outside_site(row.target, row.start), row.outside);
    }
}

TEST(NavigationPolicy, keeps_the_window_on_the_app_and_hands_only_clicks_to_the_system) {
    using enum NavigationVerdict;
    struct Row {
        char const* name;
        NavigationAction action;
        NavigationVerdict verdict;
    };
    // A user's click on a link: both gesture and link click are set.
    auto clicked = [](char const* target) {
        return NavigationAction{.target = target, .user_gesture = true, .link_click = true};
    };
    // A new-window request, with gesture and link click as given.
    auto window = [](char const* target, bool user_gesture, bool link_click = false) {
        return NavigationAction{.target = target,
                                .new_window = true,
                                .user_gesture = user_gesture,
                                .link_click = link_click};
    };
    // Neither gesture nor click, as a script's navigation has.
    auto plain = [](char const* target) { return NavigationAction{.target = target}; };
    // In the window only a real link click with a gesture to an outside web address or to mailto
    // goes to the system; a script, a form, the page's own click or a redirect after a click loads
    // in place. file: and engine pages are refused whatever the trigger, as are other schemes on a
    // click. A click into the local origin is refused because the start page is remote. A new
    // window is never opened in the app: with a gesture, a web or mailto target goes to the
    // system; without one, or for a local, file, blank, data or script target, it is refused.
    Row const rows[] = {
        // In the window.
        {"a click inside the site", clicked("https://tolvane.com/next"), load},
        {"a click to a subdomain", clicked("https://aide.tolvane.com/"), load},
        {"a click to another site", clicked("https://example.org/"), open_outside},
        {"a click to a look-alike", clicked("https://tolvane.com.evil.org/"), open_outside},
        {"a script to another site", plain("https://example.org/"), load},
        {"a script to another site in a click's handler",
         NavigationAction{.target = "https://example.org/", .user_gesture = true}, load},
        {"a form sent by a click to another site",
         NavigationAction{.target = "https://example.org/form", .user_gesture = true}, load},
        {"a link the page clicks itself",
         NavigationAction{.target = "https://example.org/", .link_click = true}, load},
        {"a redirect to another site after a click",
         NavigationAction{.target = "https://idp.example.org/sign-in",
                          .user_gesture = true,
                          .link_click = true,
                          .redirect = true},
         load},
        {"a redirect to a file after a click",
         NavigationAction{.target = "file:///etc/passwd",
                          .user_gesture = true,
                          .link_click = true,
                          .redirect = true},
         refuse},
        {"a redirect to a file", NavigationAction{.target = "file:///etc/passwd", .redirect = true},
         refuse},
        {"a script to a file", plain("file:///etc/passwd"), refuse},
        {"a click to a file", clicked("file:///etc/passwd"), refuse},
        {"a click to mail", clicked("mailto:someone@example.org"), open_outside},
        {"mail without a click", plain("mailto:someone@example.org"), refuse},
        {"a click to another scheme", clicked("tel:+33100000000"), refuse},
        {"a click to an inner page of the engine", clicked("about:config"), refuse},
        {"a frame's blank document", plain("about:blank"), load},
        {"a page's own data", plain("data:text/html,hi"), load},
        {"a page's own blob", plain("blob:https://tolvane.com/4f1e0c2a"), load},
        {"a click into the local origin", clicked("app://localhost/"), refuse},
        // New windows.
        {"a new window on a click, inside the site", window("https://tolvane.com/doc", true, true),
         open_outside},
        {"a new window on a click, another site", window("https://example.org/", true, true),
         open_outside},
        {"window.open in a click's handler", window("http://example.org/", true), open_outside},
        {"window.open without a click", window("https://example.org/", false), refuse},
        {"a new window for mail on a click", window("mailto:someone@example.org", true),
         open_outside},
        {"a new window on the local origin", window("app://localhost/", true, true), refuse},
        {"a new window for a file", window("file:///etc/passwd", true, true), refuse},
        {"a new window for a blank page", window("about:blank", true), refuse},
        {"a new window for data", window("data:text/html,hi", true, true), refuse},
        {"a new window for a script", window("javascript:alert(1)", true, true), refuse},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh policy per row, started on the remote start address.
        NavigationPolicy policy("https://tolvane.com/?app=1");
        // The start page loads first, so each row is decided from the app's own page.
        EXPECT_EQ(policy.decide(NavigationAction{.target = "https://tolvane.com/?app=1"}), load);
        EXPECT_EQ(policy.decide(row.action), row.verdict);
    }
}

// What the system gets and what is refused leaves no trace in the local-origin account: only
// a document that loads makes the web view mixed.
TEST(NavigationPolicy, counts_only_what_loads_against_the_local_origin) {
    // The local start loads; the click going outside, the refused file and the refused window
    // leave the view local, so the next local page still loads and may show in a subframe.
    NavigationPolicy policy("app://localhost/");
    EXPECT_EQ(policy.decide({.target = "app://localhost/"}), NavigationVerdict::load);
    EXPECT_EQ(
        policy.decide({.target = "https://example.org/", .user_gesture = true, .link_click = true}),
        NavigationVerdict::open_outside);
    EXPECT_EQ(policy.decide({.target = "file:///etc/passwd"}), NavigationVerdict::refuse);
    EXPECT_EQ(policy.decide({.target = "https://example.org/", .new_window = true}),
              NavigationVerdict::refuse);
    EXPECT_EQ(policy.decide({.target = "app://localhost/next.html"}), NavigationVerdict::load);
    EXPECT_TRUE(policy.may_show("app://localhost/framed.html", Frame::sub));

    // This remote frame loads, so from here local pages are refused and may not show in a
    // subframe.
    EXPECT_EQ(policy.decide({.target = "https://example.org/frame"}), NavigationVerdict::load);
    EXPECT_EQ(policy.decide({.target = "app://localhost/next.html"}), NavigationVerdict::refuse);
    EXPECT_FALSE(policy.may_show("app://localhost/framed.html", Frame::sub));
    // An own load announced after that is still admitted for its one navigation.
    policy.expect_own_load("app://localhost/after.html", "app://localhost/after.html");
    EXPECT_EQ(policy.decide({.target = "app://localhost/after.html"}), NavigationVerdict::load);
}

} // namespace
