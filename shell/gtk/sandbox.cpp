#include "shell/gtk/sandbox.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

extern char** environ;

namespace shell::gtk {

namespace {

// The engine starts these by their full paths, never through PATH.
constexpr char const* bwrap_path = "/usr/bin/bwrap";
constexpr char const* dbus_proxy_path = "/usr/bin/xdg-dbus-proxy";
// The engine's own switch: set to anything but "0", it leaves the sandbox off.
constexpr char const* opt_out_variable = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";
constexpr auto trial_limit = std::chrono::seconds(5);
constexpr std::size_t kept_output = 4096;

// The namespaces and mounts the engine asks the launcher for, around a program that does
// nothing. Where this fails, the engine's own launch of a web process would abort the program.
constexpr char const* trial_argv[] = {bwrap_path,
                                      "--ro-bind",
                                      "/",
                                      "/",
                                      "--dev",
                                      "/dev",
                                      "--proc",
                                      "/proc",
                                      "--unshare-pid",
                                      "--unshare-net",
                                      "--unshare-uts",
                                      "--",
                                      "true",
                                      nullptr};

void warn(std::string const& line) {
    std::fputs(("warning: " + line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

std::string cannot_run(char const* path, int error) {
    return std::string(path) + ": " + std::strerror(error);
}

std::string first_line(std::string_view text) {
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && (text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    return std::string(text);
}

// Appends what `fd` gives to `said` until its writers close it (true) or `deadline` passes
// (false).
bool read_until_closed(int fd, std::string& said, std::chrono::steady_clock::time_point deadline) {
    char buffer[512];
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        int ready = poll(&wait, 1, static_cast<int>(std::max<long>(0, left.count())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        auto got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return true;
        if (said.size() < kept_output)
            said.append(buffer, static_cast<std::size_t>(got));
    }
}

// The engine binds folders below the user's home, data, config, cache and runtime folders (as
// GLib names them: without XDG_RUNTIME_DIR, the runtime folder is the cache folder) into the
// sandbox, skipping those that do not exist; where such a path runs through a file, its launcher
// fails and the program aborts.
std::optional<std::string> unbindable_user_folder() {
    for (char const* folder : {g_get_home_dir(), g_get_user_data_dir(), g_get_user_config_dir(),
                               g_get_user_cache_dir(), g_get_user_runtime_dir()}) {
        struct stat info {};
        if (stat(folder, &info) == 0 ? !S_ISDIR(info.st_mode) : errno != ENOENT)
            return "\"" + std::string(folder) + "\" is not a folder";
    }
    return std::nullopt;
}

int reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

SandboxCheck::SandboxCheck() {
    if (char const* value = std::getenv(opt_out_variable);
        value && std::string_view(value) != "0") {
        m_opted_out = true;
        return;
    }
    if (access(bwrap_path, X_OK) != 0) {
        m_found = cannot_run(bwrap_path, errno);
        return;
    }
    // The proxy is started only when a D-Bus session exists, and then its absence is as fatal
    // as the launcher's; it is asked for in any case, as the engine's package installs both.
    if (access(dbus_proxy_path, X_OK) != 0) {
        m_found = cannot_run(dbus_proxy_path, errno);
        return;
    }

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        m_found = std::string("cannot make a pipe: ") + std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
    int spawned = posix_spawn(&m_trial, bwrap_path, &actions, nullptr,
                              const_cast<char* const*>(trial_argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        m_trial = -1;
        m_found = cannot_run(bwrap_path, spawned);
        return;
    }
    m_trial_output = ends[0];
    m_deadline = std::chrono::steady_clock::now() + trial_limit;
}

SandboxCheck::SandboxCheck(SandboxCheck&& other) noexcept
    : m_found(std::move(other.m_found))
    , m_opted_out(other.m_opted_out)
    , m_applied(other.m_applied)
    , m_trial(std::exchange(other.m_trial, -1))
    , m_trial_output(std::exchange(other.m_trial_output, -1))
    , m_deadline(other.m_deadline) {}

SandboxCheck::~SandboxCheck() { end_trial(); }

void SandboxCheck::end_trial() noexcept {
    if (m_trial > 0) {
        kill(m_trial, SIGKILL);
        reap(m_trial);
        m_trial = -1;
    }
    if (m_trial_output >= 0) {
        close(m_trial_output);
        m_trial_output = -1;
    }
}

std::optional<std::string> SandboxCheck::obstacle() {
    if (m_trial <= 0)
        return m_found;
    std::string said;
    bool finished = read_until_closed(m_trial_output, said, m_deadline);
    if (!finished)
        kill(m_trial, SIGKILL);
    int status = reap(std::exchange(m_trial, -1));
    end_trial();
    if (!finished)
        return std::string(bwrap_path) + " did not finish within " +
               std::to_string(trial_limit.count()) + " s";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return std::nullopt;
    if (auto line = first_line(said); !line.empty())
        return line;
    if (WIFSIGNALED(status))
        return std::string(bwrap_path) + " was killed by signal " +
               std::to_string(WTERMSIG(status));
    return std::string(bwrap_path) + " exited with code " + std::to_string(WEXITSTATUS(status));
}

void SandboxCheck::apply(WebKitWebContext* context) {
    if (std::exchange(m_applied, true))
        return;
    if (m_opted_out) {
        warn(std::string(opt_out_variable) + " is set; pages run without the web-process sandbox");
        return;
    }
    auto found = obstacle();
    if (!found)
        found = unbindable_user_folder();
    if (found) {
        warn("the web-process sandbox cannot run here (" + *found + "); pages run without it");
        return;
    }
    webkit_web_context_set_sandbox_enabled(context, TRUE);
}

} // namespace shell::gtk
