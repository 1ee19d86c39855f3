// A page of the hosted site asks for permissions in the real window: the shell answers each
// request itself, denied and without asking the user. The harness grants whatever reaches it,
// as an engine whose default is to grant would.

#include "tests/common/http_server.hpp"
#include "tests/e2e/hosted_page.hpp"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using tolvane::test::HttpRequest;
using tolvane::test::HttpResponse;
using tolvane::test::HttpServer;
using tolvane::test::XWindowId;

// Asks for the permissions a page can ask for without a click and without devices, and reports
// the answers.
constexpr std::string_view ask_page = R"HTML(<!doctype html><title>asking</title><script>
(async () => {
  const settle = (promise) => promise.then((value) => String(value), (error) => 'error ' + error.name);
  const report = {};
  report.notifications = await settle(Notification.requestPermission());
  report.location = await new Promise((resolve) => navigator.geolocation.getCurrentPosition(
    () => resolve('position'), (error) => resolve('error ' + error.code), { timeout: 10000 }));
  document.title = 'answers:' + JSON.stringify(report);
})();
</script>)HTML";

class Permissions : public tolvane::test::HostedPage {
protected:
    HttpServer server{[](HttpRequest const&) { return HttpResponse{{}, std::string(ask_page)}; }};
};

TEST_F(Permissions, every_request_of_a_page_is_denied_by_the_shell_without_asking) {
    auto program = start(server.url("/ask"), {"--grant-permissions"});
    XWindowId window = open(*program);
    ASSERT_NE(window, 0u);
    std::vector<std::string> answers;
    ASSERT_TRUE(tolvane::test::wait_until(
        [&] { return !(answers = lines(*program, "TITLE answers:")).empty(); },
        std::chrono::seconds(30)));
    auto const report = json::parse(answers.front());
    // Location error 1 is the page's "permission denied".
    EXPECT_EQ(report, json::parse(R"({"notifications": "denied", "location": "error 1"})"));
    EXPECT_EQ(lines(*program, "PERMISSION "), std::vector<std::string>{});
    EXPECT_TRUE(x.transients_of(window).empty());
    close_and_expect_exit_zero(*program, window);
}

} // namespace
