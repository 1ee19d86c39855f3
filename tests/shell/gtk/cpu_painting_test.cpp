/*
 * Tests the render-node probe and the CPU-painting decision. has_usable_render_node is run against
 * a scratch folder standing in for the device folder, filled per case with files, folders, links
 * and sockets. Root can open any file, so when the test runs as root the probe runs in a forked
 * child as an unprivileged user, whose exit code carries the answer back. decide is driven by a
 * flag for the render node and a lookup saying which environment variables are set; a setting must
 * come back only without a node and with neither of the two painting variables set.
 */
#include "shell/gtk/cpu_painting.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace cpu_painting = shell::gtk::cpu_painting;

// A socket stands for a node whose driver is gone: opening it fails even for root.
void make_socket(fs::path const& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zero-filling leaves sun_path terminated after the copied path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path has a fixed size and must keep its terminating NUL, so a longer path fails the test
    // instead of being cut.
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    // bind creates the socket node on disk, and the node stays after the descriptor is closed.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

void make_file(fs::path const& path,
               fs::perms perms = fs::perms::owner_read | fs::perms::owner_write |
                                 fs::perms::others_read | fs::perms::others_write) {
    // One zero byte makes a regular file; the default mode lets others read and write, which the
    // unprivileged child needs since it is neither owner nor group.
    std::ofstream(path).put('\0');
    // Setting the mode after creation keeps the umask from taking bits away.
    fs::permissions(path, perms);
}

// The answer for a user who is neither root nor the owner of the nodes, as a user outside the
// render group is: root opens any file, so as root the check runs in a child as "nobody".
bool usable_for_a_plain_user(fs::path const& folder) {
    // A non-root caller is already a plain user, so no child is needed.
    if (geteuid() != 0)
        return cpu_painting::has_usable_render_node(folder);
    passwd const* nobody = getpwnam("nobody");
    if (!nobody) {
        ADD_FAILURE() << "no user \"nobody\" to check as";
        return false;
    }
    pid_t child = fork();
    if (child == 0) {
        // Group first: once the user id is dropped, setgid is no longer allowed; exit code 2 marks
        // a failed switch apart from a plain no.
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
            _exit(2);
        // _exit skips the parent's exit handlers and the test framework's teardown in the child.
        _exit(cpu_painting::has_usable_render_node(folder) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become nobody";
    // Only exit code 0 means usable; 1, 2 or an abnormal end count as not usable.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class RenderNode : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dri-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dri = pattern;
        // Others need read and search here so the unprivileged child can get into the dri folder
        // inside.
        fs::permissions(m_dri, fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
    }
    void TearDown() override { fs::remove_all(m_dri); }

    fs::path m_dri;
};

TEST_F(RenderNode, is_usable_only_when_a_render_node_opens_for_reading_and_writing) {
    struct Case {
        char const* name;
        std::function<void(fs::path const&)> make;
        bool usable;
    };
    Case const cases[] = {
        {"empty folder", [](fs::path const&) {}, false},
        {"render node", [](fs::path const& d) { make_file(d / "renderD128"); }, true},
        {"only a primary node", [](fs::path const& d) { make_file(d / "card0"); }, false},
        {"node named like a render node but in a sub-folder",
         [](fs::path const& d) {
             fs::create_directory(d / "by-path");
             make_file(d / "by-path" / "renderD128");
         },
         false},
        {"folder in the node's place",
         [](fs::path const& d) { fs::create_directory(d / "renderD128"); }, false},
        {"link to nothing",
         [](fs::path const& d) { fs::create_symlink(d / "gone", d / "renderD128"); }, false},
        {"link to a node",
         [](fs::path const& d) {
             make_file(d / "node");
             fs::create_symlink(d / "node", d / "renderD128");
         },
         true},
        {"node without a driver", [](fs::path const& d) { make_socket(d / "renderD128"); }, false},
        {"node the user may only read",
         [](fs::path const& d) {
             make_file(d / "renderD128", fs::perms::owner_read | fs::perms::others_read);
         },
         false},
        {"an unusable node before a usable one",
         [](fs::path const& d) {
             make_socket(d / "renderD128");
             make_file(d / "renderD129");
         },
         true},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh dri folder per row, so nodes from one row never reach the next.
        fs::path const folder = m_dri / "dri";
        fs::create_directory(folder);
        // Full rights on the folder regardless of umask, so only each node's own mode and kind
        // decide the row.
        fs::permissions(folder, fs::perms::all);
        row.make(folder);
        EXPECT_EQ(usable_for_a_plain_user(folder), row.usable);
        fs::remove_all(folder);
    }
}

TEST_F(RenderNode, missing_folder_has_none) {
    // A missing folder yields false rather than an error.
    EXPECT_FALSE(cpu_painting::has_usable_render_node(m_dri / "no-such-folder"));
}

TEST(CpuPainting, switches_on_only_without_a_render_node_and_any_switch_the_user_set) {
    struct Case {
        char const* name;
        bool render_node;
        std::set<std::string, std::less<>> set;
        bool switched_on;
    };
    Case const cases[] = {
        {"no render node", false, {}, true},
        {"no render node, another engine variable set",
         false,
         {"WEBKIT_DISABLE_COMPOSITING_MODE"},
         true},
        {"render node", true, {}, false},
        {"no render node, user chose CPU painting",
         false,
         {"WEBKIT_SKIA_ENABLE_CPU_RENDERING"},
         false},
        {"no render node, user chose painting threads",
         false,
         {"WEBKIT_SKIA_GPU_PAINTING_THREADS"},
         false},
        {"render node, user chose CPU painting", true, {"WEBKIT_SKIA_ENABLE_CPU_RENDERING"}, false},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        // The lookup is a callback, so decide never reads the real environment in this test.
        auto setting = cpu_painting::decide(
            row.render_node, [&](std::string_view name) { return row.set.contains(name); });
        // ASSERT so a missing setting stops before it is dereferenced below.
        ASSERT_EQ(setting.has_value(), row.switched_on);
        if (setting) {
            EXPECT_EQ(setting->name, "WEBKIT_SKIA_ENABLE_CPU_RENDERING");
            EXPECT_EQ(setting->value, "1");
        }
    }
}

} // namespace
