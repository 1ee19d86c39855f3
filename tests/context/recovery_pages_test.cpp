// The application's pages for the shell: every placeholder the words hold is one the shell
// fills, and every page says something of its own.

#include "context/recovery_pages.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

using namespace std::chrono_literals;
using shell::LoadFailure;

// A `{name}` left in a filled page is a placeholder the shell does not know: a typo in a word.
bool holds_a_placeholder(std::string const& html) {
    static std::regex const placeholder(R"(\{[a-z_]+\})");
    return std::regex_search(html, placeholder);
}

TEST(RecoveryPages, fill_every_placeholder_and_differ_from_each_other) {
    auto const pages = tolvane::recovery_pages();
    std::set<std::string> seen;
    for (auto failure :
         {LoadFailure::NoNetwork, LoadFailure::HostNotFound, LoadFailure::ServerUnreachable,
          LoadFailure::SecureConnection, LoadFailure::Other}) {
        SCOPED_TRACE(static_cast<int>(failure));
        auto html = shell::load_failure_page(pages, failure, "host.example", 37s);
        EXPECT_FALSE(holds_a_placeholder(html)) << html;
        if (failure != LoadFailure::NoNetwork) {
            EXPECT_NE(html.find("host.example"), std::string::npos) << html;
        }
        if (shell::retry_for(failure) == shell::Retry::AfterDelay) {
            EXPECT_NE(html.find("37"), std::string::npos) << "the wait is not said";
        }
        EXPECT_TRUE(seen.insert(html).second) << "the same page as another failure";
    }
    auto crash = shell::crash_page(pages);
    EXPECT_FALSE(holds_a_placeholder(crash)) << crash;
    EXPECT_TRUE(seen.insert(crash).second);
    for (auto const* word :
         {&pages.unresponsive.message, &pages.unresponsive.wait, &pages.unresponsive.reload})
        EXPECT_FALSE(word->empty());
}

} // namespace
