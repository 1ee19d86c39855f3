// Downloads from a page of the hosted site, in the real window: each waits for the user's
// choice in the system's save dialog, driven here with the keyboard as a user would.

#include "tests/common/http_server.hpp"
#include "tests/e2e/hosted_page.hpp"

#include <fstream>
#include <iterator>

namespace {

using namespace std::chrono_literals;
using tolvane::test::HttpRequest;
using tolvane::test::HttpResponse;
using tolvane::test::HttpServer;
using tolvane::test::wait_until;
using tolvane::test::XWindowId;

constexpr auto limit = 30s;
constexpr std::string_view report_body = "the report\n";

HttpResponse attachment(std::string_view name, std::string body) {
    return {{"Content-Type: application/octet-stream",
             "Content-Disposition: attachment; filename=\"" + std::string(name) + "\""},
            std::move(body)};
}

std::string read(std::filesystem::path const& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Downloads : public tolvane::test::HostedPage {
protected:
    // The site: "/page?<a>&<b>" holds a frame for each address, started without a click;
    // "/report" and "/second" are files; "/cut" fails once its file is under the chosen name.
    HttpResponse site(HttpRequest const& request) {
        auto const path = request.path.substr(0, request.path.find('?'));
        if (path == "/page") {
            std::string frames;
            for (std::string_view rest = std::string_view(request.path).substr(6); !rest.empty();) {
                auto const end = std::min(rest.find('&'), rest.size());
                frames += "<iframe src=\"" + std::string(rest.substr(0, end)) + "\"></iframe>";
                rest.remove_prefix(std::min(end + 1, rest.size()));
            }
            return {{}, "<!doctype html><title>page</title>" + frames};
        }
        if (path == "/report")
            // The name asks for a hidden file; the dialog proposes a plain one.
            return attachment(".hidden report.txt", std::string(report_body));
        if (path == "/second")
            return attachment("second.txt", "the second\n");
        if (path == "/cut") {
            auto response = attachment("cut.bin", std::string(1000, 'x'));
            response.announced_length = 1'000'000;
            response.then_reset = [this] {
                wait_until([&] { return std::filesystem::exists(downloads() / "cut.bin"); }, limit);
            };
            return response;
        }
        return {{}, {}, 404};
    }

    // The save dialog over `window`, once it is there.
    XWindowId dialog(XWindowId window) {
        std::vector<XWindowId> dialogs;
        wait_until([&] { return !(dialogs = x.transients_of(window)).empty(); }, limit);
        if (dialogs.size() != 1)
            ADD_FAILURE() << dialogs.size() << " dialogs over the window";
        return dialogs.empty() ? 0 : dialogs.front();
    }

    HttpServer server{[this](HttpRequest const& request) { return site(request); }};
};

TEST_F(Downloads, a_download_without_a_click_is_written_only_where_the_user_accepts) {
    auto program = start(server.url("/page?/report"), {"--downloads"});
    XWindowId window = open(*program);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wait_for_line(*program, "DOWNLOAD started " + server.url("/report")));
    XWindowId save = dialog(window);
    ASSERT_NE(save, 0u);
    // Nothing is written while the user has not chosen.
    EXPECT_EQ(files_in(downloads()), std::vector<std::string>{});

    // The dialog proposes the cleaned name in the download folder: Return accepts it.
    x.press_key(save, "Return");
    ASSERT_TRUE(wait_for_line(*program, "DOWNLOAD finished " + server.url("/report") + " file://" +
                                            downloads().string() + "/hidden%20report.txt"));
    EXPECT_EQ(files_in(downloads()), std::vector<std::string>{"hidden report.txt"});
    EXPECT_EQ(read(downloads() / "hidden report.txt"), report_body);
    EXPECT_EQ(files_in(profile.home()),
              (std::vector<std::string>{"Downloads", "cache", "config", "data", "stand-in"}));
    close_and_expect_exit_zero(*program, window);
}

TEST_F(Downloads, a_cancelled_choice_or_a_failed_transfer_leaves_no_file) {
    struct Row {
        char const* name;
        char const* path;
        char const* key;
        // Where the engine was told to write, as the harness reports it.
        std::string destination;
    };
    Row const rows[] = {
        {"the user cancels the dialog", "/report", "Escape", ""},
        {"the connection fails after the user chose", "/cut", "Return",
         "file://" + (downloads() / "cut.bin").string()},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto program = start(server.url(std::string("/page?") + row.path), {"--downloads"});
        XWindowId window = open(*program);
        ASSERT_NE(window, 0u);
        XWindowId save = dialog(window);
        ASSERT_NE(save, 0u);
        x.press_key(save, row.key);
        // The engine ends every download, failed or not, with this line.
        ASSERT_TRUE(wait_for_line(*program, "DOWNLOAD finished " + server.url(row.path) + " " +
                                                row.destination));
        EXPECT_EQ(lines(*program, "DOWNLOAD failed " + server.url(row.path)).size(), 1u);
        EXPECT_EQ(files_in(downloads()), std::vector<std::string>{});
        close_and_expect_exit_zero(*program, window);
    }
}

TEST_F(Downloads, a_download_while_the_dialog_is_open_is_refused) {
    auto program = start(server.url("/page?/report&/second"), {"--downloads"});
    XWindowId window = open(*program);
    ASSERT_NE(window, 0u);
    XWindowId save = dialog(window);
    ASSERT_NE(save, 0u);
    // One of the two holds the dialog; the other is refused at once, and no second dialog comes.
    std::vector<std::string> failed;
    ASSERT_TRUE(
        wait_until([&] { return !(failed = lines(*program, "DOWNLOAD failed ")).empty(); }, limit));
    ASSERT_EQ(failed.size(), 1u);
    bool const second_refused = failed.front().starts_with(server.url("/second") + " ");
    EXPECT_TRUE(second_refused || failed.front().starts_with(server.url("/report") + " "))
        << failed.front();
    EXPECT_EQ(x.transients_of(window).size(), 1u);

    x.press_key(save, "Return");
    auto const kept = second_refused ? std::string("/report") : std::string("/second");
    auto const name = second_refused ? std::string("hidden report.txt") : std::string("second.txt");
    ASSERT_TRUE(wait_until(
        [&] {
            return lines(*program, "DOWNLOAD finished " + server.url(kept) + " file://").size();
        },
        limit));
    EXPECT_EQ(files_in(downloads()), std::vector<std::string>{name});
    EXPECT_EQ(x.transients_of(window).size(), 0u);
    close_and_expect_exit_zero(*program, window);
}

TEST_F(Downloads, a_file_of_the_chosen_name_is_replaced_once_the_user_confirms) {
    std::ofstream(downloads() / "hidden report.txt") << "the old file\n";
    auto program = start(server.url("/page?/report"), {"--downloads"});
    XWindowId window = open(*program);
    ASSERT_NE(window, 0u);
    XWindowId save = dialog(window);
    ASSERT_NE(save, 0u);
    x.press_key(save, "Return");
    // The dialog asks before it accepts a name that exists; Return confirms.
    XWindowId confirm = dialog(save);
    ASSERT_NE(confirm, 0u);
    EXPECT_EQ(read(downloads() / "hidden report.txt"), "the old file\n");
    x.press_key(confirm, "Return");
    ASSERT_TRUE(wait_until(
        [&] {
            return lines(*program, "DOWNLOAD finished " + server.url("/report") + " file://")
                .size();
        },
        limit));
    EXPECT_EQ(lines(*program, "DOWNLOAD failed ").size(), 0u);
    EXPECT_EQ(read(downloads() / "hidden report.txt"), report_body);
    close_and_expect_exit_zero(*program, window);
}

} // namespace
