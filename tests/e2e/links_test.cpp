// Where a page's links and requests for windows lead, as a user clicks in the real window: the
// web view itself loads only the site's own navigations and those that happen without a click;
// the default browser and the mail program get what the user clicked that lies outside.

#include "tests/common/http_server.hpp"
#include "tests/e2e/hosted_page.hpp"

#include <algorithm>
#include <ranges>

namespace {

using namespace std::chrono_literals;
using tolvane::test::HttpRequest;
using tolvane::test::HttpResponse;
using tolvane::test::HttpServer;
using tolvane::test::XWindowId;

// A page whose links and buttons are blocks stacked from the top left, one per row (an empty one
// leaves its row free), so that a test can click the one it means; its title is set once the
// page has run its script.
std::string page(std::string const& title, std::vector<std::string> const& blocks,
                 std::string const& script = "") {
    std::string html = "<!doctype html><html><head><style>"
                       "body{margin:0} .b{position:absolute;left:0;width:400px;height:50px;"
                       "margin:0;padding:0;border:0;display:block;background:#ccc}"
                       "</style></head><body>";
    for (std::size_t row = 0; row < blocks.size(); ++row) {
        auto const& block = blocks[row];
        if (block.empty())
            continue;
        // Each block's opening tag ends with its attributes: give it the class and its place.
        auto const end = block.find('>');
        html += block.substr(0, end) + " class=\"b\" style=\"top:" + std::to_string(row * 70) +
                "px\"" + block.substr(end);
    }
    return html + "<script>" + script + "document.title = '" + title + "';</script></body></html>";
}

// Once shown, the page sends itself to an address that the server redirects to a scheme the web
// view does not load.
constexpr std::string_view odd_script =
    "addEventListener('load', () => { location.href = '/to-odd'; });";

class Links : public tolvane::test::HostedPage {
protected:
    // The centre of block `row` in the window.
    void click_block(XWindowId window, int row) { x.click(window, 200, row * 70 + 25); }

    HttpServer server{[this](HttpRequest const& request) { return site(request); }};
    std::string const here = "http://127.0.0.1:" + std::to_string(server.port());
    // The same server by another name: another site.
    std::string const elsewhere = "http://localhost:" + std::to_string(server.port());

    HttpResponse site(HttpRequest const& request) {
        auto const& path = request.path;
        if (path == "/links")
            return {{},
                    page("links",
                         {
                             "<a href=\"" + elsewhere + "/outside\"></a>",
                             "<a target=\"_blank\" href=\"/doc\"></a>",
                             "<button onclick=\"window.open('/popup')\"></button>",
                             "<a target=\"_blank\" href=\"app://localhost/\"></a>",
                             "<a target=\"_blank\" href=\"file:///etc/hostname\"></a>",
                             "<a href=\"file:///etc/hostname\"></a>",
                             "<a href=\"tel:+33100000000\"></a>",
                             "<a href=\"mailto:someone@example.org\"></a>",
                         },
                         // Without a click, nothing may leave the window.
                         "window.open('/unasked');"
                         "document.querySelector('a[href=\"/doc\"]').click();"
                         "location.href = 'mailto:unasked@example.org';")};
        if (path == "/to-other-site")
            return {
                {},
                page("to-other-site", {}, "location.href = '" + elsewhere + "/on-other-site';")};
        if (path == "/on-other-site")
            return {{}, page("on-other-site", {"<a href=\"" + here + "/back-in-site\"></a>"})};
        if (path == "/back-in-site")
            return {{}, page("back-in-site", {"", "<a href=\"/hop\"></a>"})};
        if (path == "/hop")
            return {{"Location: " + elsewhere + "/away"}, "", 302};
        if (path == "/away")
            return {{"Location: " + here + "/returned"}, "", 302};
        if (path == "/returned")
            return {{},
                    page("returned", {"", "",
                                      "<button form=\"f\"></button><form id=\"f\" action=\"" +
                                          elsewhere + "/sent\"></form>"})};
        if (path.starts_with("/sent"))
            return {{}, page("sent", {})};
        if (path == "/odd")
            return {{},
                    page("odd", {"<a href=\"" + elsewhere + "/after-odd\"></a>"},
                         std::string(odd_script))};
        if (path.starts_with("/to-odd"))
            return {{"Location: tel:+33100000000"}, "", 302};
        return {{}, {}, 404};
    }

    bool requested(std::string const& path) {
        auto requests = server.requests();
        return std::ranges::any_of(requests, [&](auto const& r) { return r.path == path; });
    }
};

TEST_F(Links, a_click_that_leads_outside_the_site_goes_to_the_system_and_the_page_stays) {
    auto program = start(here + "/links");
    XWindowId window = open(*program);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wait_for_title(*program, "links"));

    // Clicks that lead nowhere: the local origin, files, a scheme the system is not asked for.
    for (int row : {3, 4, 5, 6})
        click_block(window, row);
    // Clicks that lead outside, each waited for, so that anything the clicks above had sent
    // would have come before.
    struct Row {
        int block;
        std::string handed_out;
    };
    Row const rows[] = {
        {0, "browser " + elsewhere + "/outside"},
        {1, "browser " + here + "/doc"},
        {2, "browser " + here + "/popup"},
        {7, "mail mailto:someone@example.org"},
    };
    std::vector<std::string> expected;
    for (auto const& row : rows) {
        click_block(window, row.block);
        expected.push_back(row.handed_out);
        ASSERT_TRUE(wait_until_handed_out(expected.size()));
    }
    EXPECT_EQ(handed_out(), expected);

    // The page has stayed, and the window has opened nothing of its own.
    EXPECT_EQ(lines(*program, "TITLE "), std::vector<std::string>{"links"});
    for (auto const* path : {"/outside", "/doc", "/popup", "/unasked"})
        EXPECT_FALSE(requested(path)) << path;
    EXPECT_TRUE(x.transients_of(window).empty());
    close_and_expect_exit_zero(*program, window);
}

// Sign-in flows go through other hosts by script, redirects and forms: the window follows them.
TEST_F(Links, navigations_without_a_click_on_a_link_and_clicks_into_the_site_stay_in_the_window) {
    auto program = start(here + "/to-other-site");
    XWindowId window = open(*program);
    ASSERT_NE(window, 0u);
    // A script takes the page to another site.
    ASSERT_TRUE(wait_for_title(*program, "on-other-site"));
    // A click there on a link into the site.
    click_block(window, 0);
    ASSERT_TRUE(wait_for_title(*program, "back-in-site"));
    // A click on a link of the site that the server redirects through another site and back.
    click_block(window, 1);
    ASSERT_TRUE(wait_for_title(*program, "returned"));
    EXPECT_TRUE(requested("/away"));
    // A form sent by a click to another site.
    click_block(window, 2);
    ASSERT_TRUE(wait_for_title(*program, "sent"));

    EXPECT_EQ(handed_out(), std::vector<std::string>{});
    close_and_expect_exit_zero(*program, window);
}

} // namespace

TEST_F(Links, a_redirect_to_a_scheme_the_web_view_does_not_load_is_refused_and_the_page_stays) {
    auto program = start(here + "/odd", {"--loads"});
    XWindowId window = open(*program);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wait_for_title(*program, "odd"));
    std::vector<std::string> failed;
    ASSERT_TRUE(tolvane::test::wait_until(
        [&] { return !(failed = lines(*program, "LOAD failed ")).empty(); }, 30s));
    // The navigation policy stopped it, not the engine for want of a handler.
    EXPECT_EQ(failed, std::vector<std::string>{"tel:+33100000000 WebKitPolicyError 102"});
    // The page is still the one that can hand its link out.
    click_block(window, 0);
    ASSERT_TRUE(wait_until_handed_out(1));
    EXPECT_EQ(handed_out(), std::vector<std::string>{"browser " + elsewhere + "/after-odd"});
    EXPECT_EQ(lines(*program, "TITLE "), std::vector<std::string>{"odd"});
    close_and_expect_exit_zero(*program, window);
}
