// The real start-up routine in a real window when the hosted app cannot be reached, or its web
// process dies or stops answering: the application's page in place of a blank or plain-text
// window, a button on it that tries again, the page tried again by itself where something can
// change, a bar over a page that does not answer, and the page back without a restart.

#include "context/recovery_pages.hpp"
#include "tests/common/http_server.hpp"
#include "tests/common/process.hpp"
#include "tests/common/xwindow.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

using namespace std::chrono_literals;
using tolvane::test::HttpRequest;
using tolvane::test::HttpResponse;
using tolvane::test::HttpServer;
using tolvane::test::Pixel;
using tolvane::test::Process;
using tolvane::test::wait_until;
using tolvane::test::XWindowId;

namespace {

constexpr auto limit = 30s;

// The application's words, by which the test tells its pages apart.
shell::RecoveryPages const pages = tolvane::recovery_pages();

constexpr std::string_view hosted_title = "hosted";
constexpr Pixel hosted_colour{0x20, 0x60, 0xc0};

HttpResponse hosted_app(HttpRequest const&) {
    return {{},
            "<!doctype html><html><head><title>hosted</title></head>"
            "<body style=\"margin:0;background:#2060c0\"><p>hosted</p></body></html>"};
}

bool same(Pixel a, Pixel b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

class Recovery : public ::testing::Test {
protected:
    std::unique_ptr<Process> start(std::string const& url) {
        return std::make_unique<Process>(
            std::vector<std::string>{TOLVANE_HARNESS, "--titles", "--window-url=" + url},
            m_profile.env());
    }

    XWindowId open(Process& program) {
        std::optional<XWindowId> window;
        wait_until([&] { return (window = x.find_window(program.pid())) || !program.running(); },
                   limit);
        if (!window)
            ADD_FAILURE() << "no window appeared; stderr:\n" << program.stderr_text();
        return window.value_or(0);
    }

    // How many times the page has taken `title` so far.
    static std::size_t title_count(Process& program, std::string_view title) {
        std::istringstream lines(program.stderr_text());
        std::size_t count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line == "TITLE " + std::string(title);
        return count;
    }

    static bool wait_for_title(Process& program, std::string_view title, std::size_t count = 1) {
        bool seen = wait_until(
            [&] { return title_count(program, title) >= count || !program.running(); }, limit);
        if (!seen || title_count(program, title) < count)
            ADD_FAILURE() << "no title \"" << title << "\" (" << count << "); stderr:\n"
                          << program.stderr_text();
        return seen;
    }

    // The shell's page: the built-in page's near-black background and an orange button, whose
    // centre this returns.
    std::optional<std::pair<int, int>> shell_page_button(XWindowId window) {
        std::optional<std::pair<int, int>> centre;
        wait_until(
            [&] {
                auto area = x.geometry(window);
                auto pixels = x.pixels(window, {0, 0, area.width, area.height});
                if (!same(pixels.front(), Pixel{0x07, 0x07, 0x08}))
                    return false;
                int left = area.width, right = -1, top = area.height, bottom = -1;
                for (int y = 0; y < area.height; ++y)
                    for (int x = 0; x < area.width; ++x)
                        if (same(pixels[static_cast<std::size_t>(y * area.width + x)],
                                 Pixel{0xFF, 0x48, 0x00})) {
                            left = std::min(left, x), right = std::max(right, x);
                            top = std::min(top, y), bottom = std::max(bottom, y);
                        }
                if (right < 0)
                    return false;
                centre = {(left + right) / 2, (top + bottom) / 2};
                return true;
            },
            limit);
        if (!centre)
            ADD_FAILURE() << "the window shows no page of the shell's own";
        return centre;
    }

    bool shows_hosted_app(XWindowId window, std::chrono::milliseconds within = limit) {
        return wait_until(
            [&] {
                return same(x.pixels(window, {0, 0, 1, 1}).front(), hosted_colour);
            },
            within);
    }

    using BarButtons = std::map<std::string, std::pair<int, int>, std::less<>>;

    // The centres of the bar's buttons by their labels, if the harness last reported it shown.
    static std::optional<BarButtons> bar_buttons(Process& program) {
        std::istringstream lines(program.stderr_text());
        std::optional<BarButtons> buttons;
        for (std::string line; std::getline(lines, line);) {
            if (line == "BAR hidden")
                buttons.reset();
            else if (line.starts_with("BAR shown")) {
                buttons.emplace();
                std::istringstream fields(line);
                std::string field;
                std::getline(fields, field, '\t');
                while (std::getline(fields, field, '\t')) {
                    auto equals = field.rfind('=');
                    int x = 0, y = 0;
                    if (equals != std::string::npos &&
                        std::sscanf(field.c_str() + equals + 1, "%d,%d", &x, &y) == 2)
                        (*buttons)[field.substr(0, equals)] = {x, y};
                }
            }
        }
        return buttons;
    }

    // The bar over the page with its buttons to wait and to reload, drawn in the window's
    // corner; returns the centre of the button labelled `label`.
    std::optional<std::pair<int, int>> wait_for_bar(Process& program, XWindowId window,
                                                    std::string_view label) {
        std::optional<BarButtons> buttons;
        auto const& words = pages.unresponsive;
        wait_until(
            [&] {
                buttons = bar_buttons(program);
                return buttons && buttons->size() == 2 && buttons->contains(words.wait) &&
                       buttons->contains(words.reload) &&
                       !same(x.pixels(window, {0, 0, 1, 1}).front(), hosted_colour);
            },
            limit);
        if (!buttons || !buttons->contains(label)) {
            ADD_FAILURE() << "no bar over the page; stderr:\n" << program.stderr_text();
            return std::nullopt;
        }
        return buttons->find(label)->second;
    }

    bool wait_for_no_bar(Process& program, XWindowId window) {
        bool gone = wait_until(
            [&] { return !bar_buttons(program) && shows_hosted_app(window, 0s); }, limit);
        if (!gone)
            ADD_FAILURE() << "the bar stays; stderr:\n" << program.stderr_text();
        return gone;
    }

    void click_page(XWindowId window) {
        auto area = x.geometry(window);
        x.click(window, area.width / 2, area.height * 3 / 4);
    }

    void close_and_expect_exit_zero(Process& program, XWindowId window) {
        x.request_close(window);
        auto ended = program.wait(limit);
        ASSERT_TRUE(ended.has_value()) << "the program did not end after its window closed";
        EXPECT_EQ(ended->exit_code, 0) << program.stderr_text();
    }

    tolvane::test::XDisplay x;
    tolvane::test::TempProfile m_profile;
};

TEST_F(Recovery, an_unreachable_host_shows_a_page_whose_button_tries_again) {
    int const port = tolvane::test::unused_port();
    auto program = start("http://127.0.0.1:" + std::to_string(port) + "/?app=1");
    XWindowId window = open(*program);
    ASSERT_NE(window, 0u);
    // Connection refused: the shell's page says so, in place of the engine's line of text.
    ASSERT_TRUE(wait_for_title(*program, pages.server_unreachable.title));
    auto button = shell_page_button(window);
    ASSERT_TRUE(button);

    HttpServer site(&hosted_app, port);
    x.click(window, button->first, button->second);
    ASSERT_TRUE(wait_for_title(*program, hosted_title));
    EXPECT_TRUE(shows_hosted_app(window));
    auto requests = site.requests();
    EXPECT_TRUE(std::ranges::any_of(requests, [](auto const& r) { return r.path == "/?app=1"; }));
    close_and_expect_exit_zero(*program, window);
}

// Runs the rest of a test in a network namespace of its own, holding only a loopback device
// and no route out, as a computer without a network has; `connect` gives it a default route.
class NoNetwork {
public:
    NoNetwork()
        : m_outside(::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC)) {
        if (m_outside < 0 || unshare(CLONE_NEWNET) != 0)
            return;
        m_inside = ip({"link", "set", "lo", "up"});
    }
    NoNetwork(NoNetwork const&) = delete;
    NoNetwork& operator=(NoNetwork const&) = delete;
    ~NoNetwork() {
        if (m_outside >= 0) {
            setns(m_outside, CLONE_NEWNET);
            close(m_outside);
        }
    }

    bool inside() const noexcept { return m_inside; }
    bool connect() { return ip({"route", "add", "default", "dev", "lo"}); }

private:
    static bool ip(std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/sbin/ip");
        Process ip(args);
        auto ended = ip.wait(10s);
        return ended && ended->exit_code == 0;
    }

    int m_outside;
    bool m_inside = false;
};

TEST_F(Recovery, started_without_a_network_the_page_comes_by_itself_once_there_is_one) {
    NoNetwork offline;
    if (!offline.inside())
        GTEST_SKIP() << "cannot make a network namespace here: " << std::strerror(errno);
    int const port = tolvane::test::unused_port();
    auto program = start("http://127.0.0.1:" + std::to_string(port) + "/?app=1");
    XWindowId window = open(*program);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wait_for_title(*program, pages.no_network.title));
    ASSERT_TRUE(shell_page_button(window));

    HttpServer site(&hosted_app, port);
    ASSERT_TRUE(offline.connect());
    ASSERT_TRUE(wait_for_title(*program, hosted_title));
    EXPECT_TRUE(shows_hosted_app(window));
    close_and_expect_exit_zero(*program, window);
}

// Offline, nothing tries the page again by itself (no network change comes), but the loopback
// address still works: only the page's button can bring the page.
TEST_F(Recovery, the_button_of_a_page_loads_its_address_again_where_nothing_else_would) {
    NoNetwork offline;
    if (!offline.inside())
        GTEST_SKIP() << "cannot make a network namespace here: " << std::strerror(errno);
    int const port = tolvane::test::unused_port();
    auto program = start("http://127.0.0.1:" + std::to_string(port) + "/?app=1");
    XWindowId window = open(*program);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wait_for_title(*program, pages.no_network.title));
    auto button = shell_page_button(window);
    ASSERT_TRUE(button);

    HttpServer site(&hosted_app, port);
    x.click(window, button->first, button->second);
    ASSERT_TRUE(wait_for_title(*program, hosted_title));
    EXPECT_TRUE(shows_hosted_app(window));
    close_and_expect_exit_zero(*program, window);
}

// The web view's process among the program's descendants, other than those in `gone`.
std::optional<pid_t> web_process(pid_t program, std::vector<pid_t> const& gone) {
    for (pid_t process : tolvane::test::web_processes_of(program))
        if (std::ranges::find(gone, process) == gone.end())
            return process;
    return std::nullopt;
}

// The web view's process stopped, as a hung one is, and let go on when the scope ends.
class Stopped {
public:
    explicit Stopped(pid_t pid)
        : m_pid(pid) {
        kill(m_pid, SIGSTOP);
    }
    Stopped(Stopped const&) = delete;
    Stopped& operator=(Stopped const&) = delete;
    ~Stopped() { kill(m_pid, SIGCONT); }

private:
    pid_t m_pid;
};

bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    // The state follows the parenthesised name; a zombie has ended.
    auto state = line.find(") ");
    return state != std::string::npos && line[state + 2] == 'Z';
}

TEST_F(Recovery, a_killed_web_process_brings_the_page_back_and_a_second_quick_kill_shows_a_page) {
    HttpServer site(&hosted_app);
    auto program = start(site.url("/?app=1"));
    XWindowId window = open(*program);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wait_for_title(*program, hosted_title));

    std::vector<pid_t> killed;
    auto kill_web_process = [&] {
        std::optional<pid_t> victim;
        ASSERT_TRUE(
            wait_until([&] { return (victim = web_process(program->pid(), killed)); }, limit));
        kill(*victim, SIGKILL);
        killed.push_back(*victim);
    };

    kill_web_process();
    ASSERT_TRUE(wait_for_title(*program, hosted_title, 2)) << "the page did not come back";
    EXPECT_TRUE(shows_hosted_app(window));

    // Killed again at once: the shell's page, not a reload in a loop.
    kill_web_process();
    ASSERT_TRUE(wait_for_title(*program, pages.crash.title));
    auto button = shell_page_button(window);
    ASSERT_TRUE(button);
    EXPECT_EQ(title_count(*program, hosted_title), 2u);

    x.click(window, button->first, button->second);
    ASSERT_TRUE(wait_for_title(*program, hosted_title, 3));
    EXPECT_TRUE(shows_hosted_app(window));

    // The user's reload starts afresh: a crash right after it reloads the page again.
    kill_web_process();
    ASSERT_TRUE(wait_for_title(*program, hosted_title, 4)) << "the page did not come back";
    EXPECT_TRUE(shows_hosted_app(window));
    EXPECT_EQ(title_count(*program, pages.crash.title), 1u);
    close_and_expect_exit_zero(*program, window);
}

TEST_F(Recovery, a_server_that_does_not_answer_is_tried_again_by_itself_until_it_does) {
    int const port = tolvane::test::unused_port();
    auto program = start("http://127.0.0.1:" + std::to_string(port) + "/?app=1");
    XWindowId window = open(*program);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wait_for_title(*program, pages.server_unreachable.title));
    ASSERT_TRUE(shell_page_button(window));

    // No click: the next attempt after its wait finds the server.
    HttpServer site(&hosted_app, port);
    ASSERT_TRUE(wait_for_title(*program, hosted_title));
    EXPECT_TRUE(shows_hosted_app(window));
    close_and_expect_exit_zero(*program, window);
}

TEST_F(Recovery, a_failed_secure_connection_shows_its_own_page) {
    // A server that answers in plain text where the handshake was expected.
    HttpServer site(&hosted_app);
    auto program = start("https://127.0.0.1:" + std::to_string(site.port()) + "/?app=1");
    XWindowId window = open(*program);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wait_for_title(*program, pages.secure_connection.title));
    EXPECT_TRUE(shell_page_button(window));
    close_and_expect_exit_zero(*program, window);
}

// A click the stopped process cannot answer brings the bar; waiting hides it until the page
// is tried again; the process answering takes it away.
TEST_F(Recovery, a_web_process_that_does_not_answer_gets_a_bar_that_goes_once_it_answers) {
    HttpServer site(&hosted_app);
    auto program = start(site.url("/?app=1"));
    XWindowId window = open(*program);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wait_for_title(*program, hosted_title));
    ASSERT_TRUE(shows_hosted_app(window));
    std::optional<pid_t> web;
    ASSERT_TRUE(wait_until([&] { return (web = web_process(program->pid(), {})); }, limit));

    {
        Stopped hung(*web);
        click_page(window);
        auto wait = wait_for_bar(*program, window, pages.unresponsive.wait);
        ASSERT_TRUE(wait);
        x.click(window, wait->first, wait->second);
        ASSERT_TRUE(wait_for_no_bar(*program, window));
        click_page(window);
        ASSERT_TRUE(wait_for_bar(*program, window, pages.unresponsive.wait));
    }
    EXPECT_TRUE(wait_for_no_bar(*program, window));
    EXPECT_EQ(title_count(*program, hosted_title), 1u) << "the page was loaded again";
    EXPECT_FALSE(ended(*web));
    close_and_expect_exit_zero(*program, window);
}

TEST_F(Recovery, the_bar_s_reload_ends_the_hung_process_and_loads_the_page_again) {
    HttpServer site(&hosted_app);
    auto program = start(site.url("/?app=1"));
    XWindowId window = open(*program);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wait_for_title(*program, hosted_title));
    ASSERT_TRUE(shows_hosted_app(window));
    std::optional<pid_t> web;
    ASSERT_TRUE(wait_until([&] { return (web = web_process(program->pid(), {})); }, limit));

    Stopped hung(*web);
    click_page(window);
    auto reload = wait_for_bar(*program, window, pages.unresponsive.reload);
    ASSERT_TRUE(reload);
    x.click(window, reload->first, reload->second);
    ASSERT_TRUE(wait_for_title(*program, hosted_title, 2));
    EXPECT_TRUE(wait_for_no_bar(*program, window));
    EXPECT_TRUE(wait_until([&] { return ended(*web); }, limit)) << "the hung process runs on";
    close_and_expect_exit_zero(*program, window);
}

} // namespace
