// The web process in the engine's sandbox, as the real start-up routine starts it: what of the
// file system it sees, and what the program does where the sandbox cannot run.

#include "tests/common/process.hpp"
#include "tests/common/xwindow.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace std::chrono_literals;
using tolvane::test::Pixel;
using tolvane::test::Process;
using tolvane::test::wait_until;
using tolvane::test::XWindowId;
namespace fs = std::filesystem;

namespace {

constexpr auto limit = 30s;
constexpr auto identifier = "com.tolvane.app";
constexpr Pixel page_background{0x07, 0x07, 0x08};

void write_file(fs::path const& path, std::string const& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> lines_with(std::string const& text, std::string_view part) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) != std::string::npos)
            found.push_back(line);
    return found;
}

pid_t parent_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::istringstream rest(stat.substr(stat.rfind(')') + 1));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

std::string name_of(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Everything but folders below `folder`, as process `pid` sees the file system.
std::vector<fs::path> seen_below(pid_t pid, fs::path const& folder) {
    fs::path const root = "/proc/" + std::to_string(pid) + "/root";
    std::vector<fs::path> seen;
    std::error_code error;
    fs::recursive_directory_iterator it(root / folder.relative_path(),
                                        fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->symlink_status().type() != fs::file_type::directory)
            seen.push_back("/" / it->path().lexically_relative(root));
    return seen;
}

bool below(fs::path const& path, fs::path const& folder) {
    auto const rest = path.lexically_relative(folder);
    return !rest.empty() && *rest.begin() != "..";
}

class Sandbox : public testing::Test {
protected:
    // The built-in page as `program` shows it: its window, and the web process that renders it.
    struct Shown {
        XWindowId window = 0;
        pid_t web_process = 0;
    };

    Shown show(Process& program) {
        Shown shown;
        std::optional<XWindowId> window;
        wait_until([&] { return (window = x.find_window(program.pid())) || !program.running(); },
                   limit);
        if (!window) {
            ADD_FAILURE() << "no window appeared; stderr:\n" << program.stderr_text();
            return shown;
        }
        shown.window = *window;
        if (!wait_until(
                [&] {
                    return !lines_with(program.stderr_text(), "TITLE Tolvane").empty() ||
                           !program.running();
                },
                limit) ||
            !program.running()) {
            ADD_FAILURE() << "the page did not load; stderr:\n" << program.stderr_text();
            return {};
        }
        EXPECT_TRUE(wait_until(
            [&] {
                return same(x.pixels(*window, {0, 0, 1, 1}).front(), page_background);
            },
            limit))
            << "the window does not show the page";
        wait_until(
            [&] {
                auto found = tolvane::test::web_processes_of(program.pid());
                if (!found.empty())
                    shown.web_process = found.front();
                return shown.web_process != 0;
            },
            limit);
        EXPECT_NE(shown.web_process, 0) << "no web process";
        return shown;
    }

    void close_and_expect_exit_zero(Process& program, XWindowId window) {
        x.request_close(window);
        auto ended = program.wait(limit);
        ASSERT_TRUE(ended.has_value()) << "the program did not end after its window closed";
        EXPECT_EQ(ended->exit_code, 0) << program.stderr_text();
    }

    static bool same(Pixel a, Pixel b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

    tolvane::test::XDisplay x;
    tolvane::test::TempProfile m_base;
};

// A home folder with the user's files, the user's profile where the XDG rule puts it, and a
// second home beside it: of all that, the web process sees only what the engine binds.
TEST_F(Sandbox, the_web_process_sees_none_of_the_users_files_but_its_profile_and_no_other_home) {
    auto const home = m_base.home() / "home";
    auto const other_home = m_base.home() / "other-home";
    for (auto const* file : {"Documents/letter.txt", ".ssh/id_ed25519", ".bash_history",
                             ".config/other-app/settings.ini", ".local/share/other-app/data.db"})
        write_file(home / file, "the user's");
    write_file(other_home / "Documents/letter.txt", "another user's");

    Process program({TOLVANE_HARNESS, "--window-url=app://localhost/", "--titles"},
                    {{"HOME", home.string()},
                     {"XDG_DATA_HOME", ""},
                     {"XDG_CACHE_HOME", ""},
                     {"XDG_CONFIG_HOME", ""}});
    auto shown = show(program);
    ASSERT_NE(shown.web_process, 0);
    EXPECT_EQ(name_of(parent_of(shown.web_process)), "bwrap");

    auto const profile = home / ".local/share" / identifier;
    // The engine keeps the user's cache folder writable for the web process, as a whole.
    auto const cache = home / ".cache";
    auto const seen = seen_below(shown.web_process, home);
    EXPECT_TRUE(
        fs::exists("/proc/" + std::to_string(shown.web_process) + "/root" + profile.string()))
        << "the web process does not see its profile";
    for (auto const& path : seen)
        EXPECT_TRUE(below(path, profile) || below(path, cache)) << path << " is seen";
    for (auto const& folder : {other_home, fs::path("/root"), fs::path("/home")})
        EXPECT_TRUE(seen_below(shown.web_process, folder).empty())
            << folder << " is seen, " << seen_below(shown.web_process, folder).front();

    close_and_expect_exit_zero(program, shown.window);
}

// Without a sandbox the engine would abort the whole program as it starts the web process;
// the program finds out first, says so in one line, and shows its pages without one.
TEST_F(Sandbox, where_it_cannot_run_pages_still_show_and_one_line_says_why) {
    // Runs the program in a mount namespace of its own after `mount`.
    auto const after = [](std::string mount) {
        return std::vector<std::string>{
            "/usr/bin/unshare", "--mount", "--propagation",           "private",
            "/bin/sh",          "-c",      mount + " && exec \"$@\"", "sh"};
    };
    struct Case {
        char const* name;
        std::vector<std::string> wrapper;
        std::map<std::string, std::string> env;
        std::string said; // empty when the sandbox runs
    };
    auto const file = m_base.home() / "a-file";
    write_file(file, "x");
    Case const cases[] = {
        {"it can run", {}, {}, ""},
        {"bwrap is not installed",
         after("mount -t tmpfs tmpfs /usr/bin"),
         {},
         "(/usr/bin/bwrap: No such file or directory)"},
        {"bwrap cannot be run",
         after("mount --bind /dev/null /usr/bin/bwrap"),
         {},
         "(/usr/bin/bwrap: Permission denied)"},
        {"xdg-dbus-proxy cannot be run",
         after("mount --bind /dev/null /usr/bin/xdg-dbus-proxy"),
         {},
         "(/usr/bin/xdg-dbus-proxy: Permission denied)"},
        // The tests run as root, for whom bwrap needs no user namespace; with a limit of no mount
        // namespaces, it can make none of its own.
        {"no namespaces can be made",
         {"/usr/bin/unshare", "--user", "--map-root-user", "/bin/sh", "-c",
          "echo 0 > /proc/sys/user/max_mnt_namespaces && exec \"$@\"", "sh"},
         {},
         "(bwrap: Creating new namespace failed"},
        // The engine has bwrap bind paths below each of the user's folders.
        {"a user folder is below a file",
         {},
         {{"XDG_CONFIG_HOME", (file / "config").string()}},
         "(\"" + (file / "config").string() + "\" is not a folder)"},
        {"the engine's own switch turns it off",
         {},
         {{"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"}},
         "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto argv = c.wrapper;
        argv.insert(argv.end(), {TOLVANE_HARNESS, "--window-url=app://localhost/", "--titles"});
        Process program(argv, m_base.env(c.env));
        auto shown = show(program);
        if (shown.window == 0)
            continue;
        auto const lines = lines_with(program.stderr_text(), "sandbox");
        if (!c.said.empty()) {
            ASSERT_EQ(lines.size(), 1u) << program.stderr_text();
            EXPECT_TRUE(lines[0].starts_with("warning: ")) << lines[0];
            EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find("without"), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty()) << program.stderr_text();
        }
        if (shown.web_process != 0) {
            pid_t const parent = parent_of(shown.web_process);
            if (!c.said.empty())
                EXPECT_EQ(parent, program.pid()) << name_of(parent);
            else
                EXPECT_EQ(name_of(parent), "bwrap");
        }
        close_and_expect_exit_zero(program, shown.window);
    }
}

} // namespace
