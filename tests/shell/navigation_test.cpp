#include "shell/navigation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::Frame;
using shell::LocalNavigationGuard;

// One event in a web view's life, and what the guard must answer to it.
struct Step {
    enum Kind { own_load, navigate, show_top, show_sub } kind;
    std::string address;
    bool allowed = true;
};

struct Case {
    char const* name;
    std::vector<Step> steps;
};

TEST(LocalNavigationGuard, refuses_the_local_scheme_once_a_non_local_document_may_be_there) {
    using enum Step::Kind;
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
        LocalNavigationGuard guard;
        for (auto const& step : c.steps) {
            SCOPED_TRACE(step.address);
            switch (step.kind) {
            case own_load:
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
    for (auto const* decided : {"APP://localhost/./x/../a.html", "app://localhost/a.html"}) {
        SCOPED_TRACE(decided);
        LocalNavigationGuard guard;
        EXPECT_TRUE(guard.may_navigate("https://tolvane.com/"));
        guard.expect_own_load("APP://localhost/./x/../a.html", "app://localhost/a.html");
        EXPECT_TRUE(guard.may_navigate(decided));
        EXPECT_FALSE(guard.may_navigate("app://localhost/a.html"));
    }
}

TEST(LocalScheme, is_told_by_the_scheme_alone_in_any_case) {
    EXPECT_TRUE(shell::on_local_scheme("app://localhost/"));
    EXPECT_TRUE(shell::on_local_scheme("APP://elsewhere/"));
    EXPECT_TRUE(shell::on_local_scheme("app:foo"));
    EXPECT_FALSE(shell::on_local_scheme("https://app/"));
    EXPECT_FALSE(shell::on_local_scheme("apps://localhost/"));
    EXPECT_FALSE(shell::on_local_scheme("about:blank"));
    EXPECT_FALSE(shell::on_local_scheme(""));
}

} // namespace
