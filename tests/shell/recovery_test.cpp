#include "shell/recovery.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using shell::AfterCrash;
using shell::CrashPolicy;
using shell::LoadFailure;

// What every page of the shell's own has: the built-in page's language and colours, and a
// button that reloads the address it stands in for.
void expect_shell_page(std::string const& html, std::string_view title, std::string_view button) {
    EXPECT_TRUE(html.starts_with("<!doctype html>\n<html lang=\"fr\">")) << html;
    EXPECT_NE(html.find("<title>" + std::string(title) + "</title>"), std::string::npos) << html;
    EXPECT_NE(html.find("background: #070708; color: #fff;"), std::string::npos);
    EXPECT_NE(html.find("<button type=\"button\" onclick=\"location.reload()\">" +
                        std::string(button) + "</button>"),
              std::string::npos)
        << html;
}

TEST(LoadFailurePage, says_what_failed_in_french_with_a_button_that_tries_again) {
    struct Case {
        LoadFailure failure;
        std::string_view title;
        std::string_view sentence;
    };
    Case const cases[] = {
        {LoadFailure::NoNetwork, "Pas de connexion Internet",
         "Cet ordinateur n’est pas connecté à Internet."},
        {LoadFailure::HostNotFound, "Serveur introuvable",
         "Le serveur example.org est introuvable. Vérifiez votre connexion Internet."},
        {LoadFailure::ServerUnreachable, "Serveur injoignable",
         "Le serveur example.org ne répond pas."},
        {LoadFailure::SecureConnection, "Connexion non sécurisée",
         "La connexion sécurisée avec example.org a échoué."},
        {LoadFailure::Other, "Page indisponible",
         "La page de example.org n’a pas pu être chargée."},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        auto html = shell::load_failure_page(c.failure, "example.org");
        expect_shell_page(html, c.title, "Réessayer");
        EXPECT_NE(html.find("<p>" + std::string(c.sentence) + "</p>"), std::string::npos) << html;
        EXPECT_NE(html.find("La page se rechargera dès que la connexion sera rétablie."),
                  std::string::npos);
    }
}

// The host comes from the address that failed; it is text on the page, never markup.
TEST(LoadFailurePage, writes_the_host_as_text) {
    auto html =
        shell::load_failure_page(LoadFailure::ServerUnreachable, "a<script>x('1')</script>\"&b");
    EXPECT_EQ(html.find("<script>"), std::string::npos) << html;
    EXPECT_NE(html.find("Le serveur a&lt;script&gt;x(&#39;1&#39;)&lt;/script&gt;&quot;&amp;b ne "
                        "répond pas."),
              std::string::npos)
        << html;
}

TEST(CrashPage, says_what_happened_with_a_button_that_reloads) {
    auto html = shell::crash_page();
    expect_shell_page(html, "La page s’est arrêtée", "Recharger");
    EXPECT_NE(html.find("<p>L’affichage de la page s’est arrêté deux fois de suite.</p>"),
              std::string::npos)
        << html;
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
