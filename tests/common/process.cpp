/*
 * Starts test programs as child processes and looks at running processes through /proc. The
 * Process constructor merges the test's own environment with the caller's changes, points the
 * child's standard error at a fresh temporary file and its standard input at /dev/null, then
 * spawns it. wait polls a non-blocking waitpid and keeps the outcome in m_ended; running and the
 * destructor both rely on that cached value, because a child can be reaped only once. TempProfile
 * owns a temporary folder for XDG data and cache. children_of reads each process's parent from
 * /proc, and web_processes_of walks the process tree below a given pid.
 */
#include "process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

// The test's own environment, copied entry by entry into the child's.
extern char** environ;

namespace tolvane::test {

Process::Process(std::vector<std::string> argv, std::map<std::string, std::string> env) {
    // mkstemp fills in the trailing six X's in place, so the template must be a writable array.
    char path[] = "/tmp/tolvane-test-stderr-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    m_stderr_path = path;

    // A std::map keeps names sorted and unique, so a later entry with the same name replaces an
    // earlier one; an entry without '=' becomes a name with an empty value.
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        auto eq = entry.find('=');
        merged[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
    }
    for (auto const& [name, value] : env) {
        // An empty value erases the variable, so this path can never set a variable to the empty
        // string.
        if (value.empty())
            merged.erase(name);
        else
            merged[name] = value;
    }
    std::vector<std::string> env_strings;
    for (auto const& [name, value] : merged)
        env_strings.push_back(name + "=" + value);
    // These pointers point into env_strings and argv, which stay alive until posix_spawn returns;
    // both arrays end with the null that exec requires.
    std::vector<char*> envp;
    for (auto& s : env_strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // posix_spawn does not search PATH, so argv[0] must be a path to the program.
    int rc = posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Only the parent's descriptor closes here; the child keeps its duplicate, and stderr_text
    // reopens the file by its path.
    close(fd);
    if (rc != 0)
        throw std::runtime_error("cannot start " + argv[0]);
}

Process::~Process() {
    // A child that wait never saw end is killed and then reaped, so no zombie is left behind.
    if (!m_ended) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    unlink(m_stderr_path.c_str());
}

std::optional<Ended> Process::wait(std::chrono::milliseconds limit) {
    wait_until(
        [&] {
            if (m_ended)
                return true;
            int status = 0;
            // waitpid returns 0 while the child runs and -1 on error, and both count as not ended
            // yet.
            if (waitpid(m_pid, &status, WNOHANG) != m_pid)
                return false;
            if (WIFEXITED(status))
                m_ended = Ended{WEXITSTATUS(status), std::nullopt};
            else if (WIFSIGNALED(status))
                m_ended = Ended{std::nullopt, WTERMSIG(status)};
            return m_ended.has_value();
        },
        limit);
    return m_ended;
}

// mkdtemp rewrites the X's in place; since C++17, std::string::data gives a writable buffer.
TempProfile::TempProfile() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tolvane-profile-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_home = pattern;
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempProfile::~TempProfile() {
    std::error_code ignored;
    std::filesystem::remove_all(m_home, ignored);
}

std::map<std::string, std::string>
TempProfile::env(std::map<std::string, std::string> extra) const {
    // emplace does not replace existing keys, so an XDG variable the caller put in `extra` wins
    // over the profile's.
    extra.emplace("XDG_DATA_HOME", (m_home / "data").string());
    extra.emplace("XDG_CACHE_HOME", (m_home / "cache").string());
    return extra;
}

std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code error;
    // If /proc cannot be read, the iterator starts at its end and no children are found;
    // non-numeric entries such as "self" are skipped.
    for (auto const& entry : std::filesystem::directory_iterator("/proc", error)) {
        auto const name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "<pid> (<name>) <state> <ppid> ...": the name may hold spaces, so read after its ")".
        std::ifstream in(entry.path() / "stat");
        std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto const close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        // A process that exits while the scan runs yields an empty stat, with no ')', and is
        // skipped above.
        if (rest >> state >> parent && parent == pid)
            children.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return children;
}

// Depth-first search with an explicit stack: a matching process is collected and its subtree is
// not searched, while any other child is searched further. The kernel cuts comm to 15 characters,
// which is why the prefix is cut the same way.
std::vector<pid_t> web_processes_of(pid_t pid) {
    // A sandboxed one is a grandchild of the launcher that the program starts, not a child.
    std::vector<pid_t> found;
    std::vector<pid_t> parents{pid};
    while (!parents.empty()) {
        pid_t parent = parents.back();
        parents.pop_back();
        for (pid_t child : children_of(parent)) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string name;
            if (std::getline(comm, name) && name.starts_with("WebKitWebProces"))
                found.push_back(child);
            else
                parents.push_back(child);
        }
    }
    return found;
}

std::string environ_of(pid_t pid) {
    // Entries are separated by NUL bytes, and binary mode keeps them. A file that cannot be read
    // gives an empty string.
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A zero limit makes wait check exactly once, because wait_until tests the condition before it
// looks at the deadline.
bool Process::running() { return !wait(std::chrono::milliseconds(0)); }

// The file is read by its path, so the text includes everything the child wrote, even after it has
// ended.
std::string Process::stderr_text() const {
    std::ifstream in(m_stderr_path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tolvane::test
