#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::test {

/// How a child process ended: its exit code, or the signal that killed it.
struct Ended {
    std::optional<int> exit_code;
    std::optional<int> signal;
};

/// A child process with its standard error captured in a file; killed if still running at the end.
class Process {
public:
    /// Starts `argv` with the current environment, changed by `env` (an empty value unsets).
    Process(std::vector<std::string> argv, std::map<std::string, std::string> env = {});
    Process(Process const&) = delete;
    Process& operator=(Process const&) = delete;
    ~Process();

    pid_t pid() const noexcept { return m_pid; }
    /// Waits up to `limit` for the process to end.
    std::optional<Ended> wait(std::chrono::milliseconds limit);
    /// Everything written to standard error so far.
    std::string stderr_text() const;
    bool running();

private:
    pid_t m_pid = -1;
    std::string m_stderr_path;
    std::optional<Ended> m_ended;
};

/// A web-view profile of a test's own: XDG data and cache folders in a fresh temporary folder,
/// so that no run sees another's (or the user's) storage. Removed with the object.
class TempProfile {
public:
    TempProfile();
    TempProfile(TempProfile const&) = delete;
    TempProfile& operator=(TempProfile const&) = delete;
    ~TempProfile();

    std::filesystem::path const& home() const noexcept { return m_home; }
    /// XDG_DATA_HOME and XDG_CACHE_HOME inside the folder, with `extra` added.
    std::map<std::string, std::string> env(std::map<std::string, std::string> extra = {}) const;

private:
    std::filesystem::path m_home;
};

/// The processes whose parent is `pid`.
std::vector<pid_t> children_of(pid_t pid);

/// The web view's content processes descended from `pid`, inside a sandbox or not.
std::vector<pid_t> web_processes_of(pid_t pid);

/// The environment a process was started with, as NUL-terminated entries.
std::string environ_of(pid_t pid);

/// Polls `condition` every 20 ms until it holds or `limit` passes.
template <typename F>
bool wait_until(F condition, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        struct timespec pause {
            0, 20'000'000
        };
        nanosleep(&pause, nullptr);
    }
}

} // namespace tolvane::test
