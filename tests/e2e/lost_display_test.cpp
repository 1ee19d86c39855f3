// The program's start-up routine when its X server goes away under it: one line on the error
// stream and the exit code of a fatal failure. Each case runs an X server of its own, which it
// then stops.

#include "tests/common/process.hpp"
#include "tests/common/xwindow.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

using namespace std::chrono_literals;
using tolvane::test::Process;

extern char** environ;

namespace {

constexpr auto limit = 30s;

// An Xvfb on a display number it picks itself (-displayfd), so that no other server's is taken.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char const* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", nullptr};
        int rc =
            posix_spawnp(&m_pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            throw std::runtime_error("cannot start Xvfb");
        }
        // Xvfb writes the display number once it accepts connections.
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c;
        while (poll(&ready, 1, 10'000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            throw std::runtime_error("Xvfb did not say its display");
        m_name = ":" + number;
    }
    XServer(XServer const&) = delete;
    XServer& operator=(XServer const&) = delete;
    ~XServer() { stop(SIGKILL); }

    std::string const& name() const noexcept { return m_name; }

    void stop(int signal) {
        if (m_pid <= 0)
            return;
        kill(m_pid, signal);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

TEST(LostDisplay, ends_the_program_with_one_line_and_code_101) {
    struct Case {
        char const* name;
        int signal;
    };
    for (auto const& c : {Case{"server killed", SIGKILL}, Case{"server shut down", SIGTERM}}) {
        SCOPED_TRACE(c.name);
        XServer server;
        tolvane::test::TempProfile profile;
        // The built-in page, whose title says when the web view's process is up and running:
        // one that is still starting writes a warning of its own when it finds no display.
        // No accessibility bus runs here: told so (by an empty address, which env(1) can set),
        // the sandboxed web process does not warn that it cannot reach one.
        Process program({"/usr/bin/env", "WEBKIT_A11Y_BUS_ADDRESS=", TOLVANE_HARNESS,
                         "--window-url=app://localhost/", "--titles"},
                        profile.env({{"DISPLAY", server.name()}}));
        std::string const shown = "TITLE Tolvane\n";
        {
            // Closed before the server stops, or this process would lose its display as well.
            tolvane::test::XDisplay x(server.name().c_str());
            ASSERT_TRUE(tolvane::test::wait_until(
                [&] {
                    return (x.find_window(program.pid()) &&
                            program.stderr_text().ends_with(shown)) ||
                           !program.running();
                },
                limit));
            ASSERT_TRUE(program.running()) << program.stderr_text();
        }
        server.stop(c.signal);
        auto ended = program.wait(limit);
        ASSERT_TRUE(ended.has_value()) << "the program outlived its display";
        EXPECT_EQ(ended->exit_code, 101);
        EXPECT_EQ(program.stderr_text(),
                  shown + "error: lost the connection to the display " + server.name() + "\n");
    }
}

} // namespace
