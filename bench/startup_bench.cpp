// Starts programs one after another, interleaved, under the X server named by DISPLAY, and
// measures each run from outside: exec -> window mapped, the memory of the whole process tree
// and the processor time it used a few seconds after exec.
//   startup_bench [--rounds=N] [--warmup=N] [--settle=S] [--reference=NAME] [--serve=FOLDER]
//                 NAME=COMMAND...
// COMMAND is split at spaces; leading VARIABLE=VALUE words set the run's environment, and
// "{url}" stands for the address of the page --serve puts on 127.0.0.1. Each run gets fresh XDG
// data, cache and config folders, and none inherits the engine's painting switches from here.
// Every round runs each candidate once, in an order that over a cycle of rounds puts each
// candidate in every place, and right after every other, equally often; the warm-up rounds run
// first and count for nothing. Ratios to the reference are taken round by round,
// and reported as their median with a 95 % bootstrap interval.
// The map is observed passively: this client asks the X server for the MapNotify events of the
// root window's children, which costs the program under test nothing (no WM runs under Xvfb,
// so a top-level window is a child of the root). --watch-overhead instead runs COMMAND (a
// bare_window) with and without that watching and compares the window's own map times.

#include "bench/ratio.hpp"
#include "bench/static_site.hpp"
#include "shell/gtk/cpu_painting.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Candidate {
    std::string name;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> argv;
};

struct Run {
    std::optional<double> map_ms;
    double pss_mib = 0;
    double rss_mib = 0;
    double uss_mib = 0;
    double cpu_ms = 0;
    int processes = 0;
    std::optional<double> self_map_ms; // from "MAPPED <ns>" on the program's standard output
};

std::vector<std::string> split(std::string const& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// /proc/<pid>/stat: the fields after the command name, which may itself hold spaces.
std::vector<std::string> stat_fields(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    auto close = line.rfind(')');
    if (close == std::string::npos)
        return {};
    return split(line.substr(close + 1));
}

std::vector<pid_t> process_tree(pid_t root) {
    std::map<pid_t, pid_t> parent;
    for (auto const& entry : fs::directory_iterator("/proc")) {
        auto name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        auto fields = stat_fields(std::stoi(name));
        if (fields.size() > 1)
            parent[std::stoi(name)] = std::stoi(fields[1]);
    }
    std::vector<pid_t> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (auto [pid, ppid] : parent)
            if (ppid == tree[i])
                tree.push_back(pid);
    return tree;
}

// Sums of the tree: Rss, Pss and private (Uss) memory from smaps_rollup (kB), and utime+stime with
// the times of the children each process has already reaped (clock ticks).
void sample_tree(pid_t root, Run& run) {
    long const ticks = sysconf(_SC_CLK_TCK);
    auto tree = process_tree(root);
    run.processes = 0;
    for (pid_t pid : tree) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        if (!rollup)
            continue;
        ++run.processes;
        for (std::string line; std::getline(rollup, line);) {
            std::istringstream in(line);
            std::string key;
            double kib = 0;
            in >> key >> kib;
            if (key == "Pss:")
                run.pss_mib += kib / 1024;
            else if (key == "Rss:")
                run.rss_mib += kib / 1024;
            else if (key == "Private_Clean:" || key == "Private_Dirty:")
                run.uss_mib += kib / 1024;
        }
        auto fields = stat_fields(pid);
        if (fields.size() > 14) {
            double total = 0;
            for (int i = 11; i <= 14; ++i) // utime stime cutime cstime
                total += std::stod(fields[static_cast<std::size_t>(i)]);
            run.cpu_ms += total * 1000.0 / static_cast<double>(ticks);
        }
    }
}

bool alive(pid_t pid) {
    auto fields = stat_fields(pid);
    return !fields.empty() && fields[0] != "Z";
}

class Watcher {
public:
    Watcher() {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) {
            std::fputs("startup_bench: cannot open the display\n", stderr);
            std::exit(2);
        }
        m_pid_atom = XInternAtom(m_display, "_NET_WM_PID", False);
        watch(true);
    }

    void watch(bool on) {
        XSelectInput(m_display, DefaultRootWindow(m_display), on ? SubstructureNotifyMask : 0);
        XSync(m_display, True);
    }
    ~Watcher() { XCloseDisplay(m_display); }

    void drain() {
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
    }

    // The time of the first MapNotify of a top-level window of `pid`, or nothing by `deadline`.
    std::optional<Clock::time_point> wait_map(pid_t pid, Clock::time_point deadline) {
        int const fd = ConnectionNumber(m_display);
        while (Clock::now() < deadline) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type != MapNotify || event.xmap.override_redirect)
                    continue;
                auto const seen = Clock::now();
                if (window_pid(event.xmap.window) == pid)
                    return seen;
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, static_cast<int>(std::max<long>(1, left.count())));
        }
        return std::nullopt;
    }

private:
    long window_pid(Window window) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(m_display, window, m_pid_atom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &count, &after, &data) == Success &&
            data && count == 1 && format == 32)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Display* m_display;
    Atom m_pid_atom;
};

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

Run run_once(Candidate const& candidate, Watcher& watcher, double settle_s, bool watch) {
    auto profile = fs::temp_directory_path() / ("startup-bench-" + std::to_string(getpid()));
    fs::remove_all(profile);
    for (char const* sub : {"data", "cache", "config"})
        fs::create_directories(profile / sub);
    watcher.drain();

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    auto const started = Clock::now();
    pid_t const pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        setenv("XDG_DATA_HOME", (profile / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (profile / "cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (profile / "config").c_str(), 1);
        for (auto name : shell::gtk::cpu_painting::user_switches)
            unsetenv(std::string(name).c_str());
        for (auto const& [name, value] : candidate.env)
            setenv(name.c_str(), value.c_str(), 1);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(out[1], 1);
        dup2(devnull, 2);
        std::vector<char*> argv;
        for (auto const& arg : candidate.argv)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    setpgid(pid, pid);

    Run run;
    auto const settle_at = started + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(settle_s));
    if (watch)
        if (auto mapped = watcher.wait_map(pid, started + std::chrono::seconds(30)))
            run.map_ms = ms_between(started, *mapped);
    std::this_thread::sleep_until(settle_at);
    auto const tree = process_tree(pid);
    sample_tree(pid, run);

    // Everything the program printed on standard output so far.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    std::string printed;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    if (auto at = printed.find("MAPPED "); at != std::string::npos) {
        Clock::time_point mapped{std::chrono::nanoseconds(std::stoll(printed.substr(at + 7)))};
        run.self_map_ms = ms_between(started, mapped);
    }

    kill(-pid, SIGKILL);
    for (pid_t p : tree)
        kill(p, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The next run starts only when nothing of this one remains.
    auto const gone_by = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < gone_by &&
           std::any_of(tree.begin() + 1, tree.end(), [](pid_t p) { return alive(p); }))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    fs::remove_all(profile);
    return run;
}

struct Stats {
    double min = 0, median = 0, max = 0;
};

Stats stats(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.front(), bench::median(values), values.back()};
}

struct Figure {
    char const* label;
    std::optional<double> (*field)(Run const&);
};

constexpr Figure figures[] = {
    {"exec->mapped ms", [](Run const& r) { return r.map_ms; }},
    {"tree RSS MiB", [](Run const& r) -> std::optional<double> { return r.rss_mib; }},
    {"tree PSS MiB", [](Run const& r) -> std::optional<double> { return r.pss_mib; }},
    {"tree USS MiB", [](Run const& r) -> std::optional<double> { return r.uss_mib; }},
    {"tree CPU ms", [](Run const& r) -> std::optional<double> { return r.cpu_ms; }},
    {"processes", [](Run const& r) -> std::optional<double> { return r.processes; }},
};

// The figure of every round, in round order; a round without it holds nothing.
std::vector<std::optional<double>> column(std::vector<Run> const& runs, Figure const& figure) {
    std::vector<std::optional<double>> values;
    for (auto const& run : runs)
        values.push_back(figure.field(run));
    return values;
}

std::vector<double> present(std::vector<std::optional<double>> const& values) {
    std::vector<double> out;
    for (auto const& value : values)
        if (value)
            out.push_back(*value);
    return out;
}

// The order of the candidates in `round`: rows of a Williams design, so that over a cycle of
// rounds (n for an even count of candidates, 2n for an odd one) each candidate runs in every
// place equally often and right after every other one equally often; no candidate always runs
// first, or always after the same one.
std::vector<std::size_t> round_order(std::size_t n, int round) {
    std::vector<std::size_t> first_row;
    for (std::size_t i = 0, low = 0, high = n; i < n; ++i)
        first_row.push_back(i % 2 == 0 ? low++ : --high);
    auto const cycle = n % 2 == 0 ? n : 2 * n;
    auto const r = static_cast<std::size_t>(round) % cycle;
    std::vector<std::size_t> order;
    for (auto k : first_row)
        order.push_back((k + r) % n);
    if (r >= n)
        std::ranges::reverse(order);
    return order;
}

// NAME=COMMAND, with "{url}" replaced and leading VARIABLE=VALUE words taken as environment.
std::optional<Candidate> parse_candidate(std::string const& arg, std::string const& url) {
    auto const eq = arg.find('=');
    if (eq == std::string::npos || eq == 0)
        return std::nullopt;
    Candidate candidate{arg.substr(0, eq), {}, {}};
    for (auto word : split(arg.substr(eq + 1))) {
        for (std::size_t at; (at = word.find("{url}")) != std::string::npos;)
            word.replace(at, 5, url);
        auto const assign = word.find('=');
        bool const is_env =
            candidate.argv.empty() && assign != std::string::npos && assign > 0 &&
            std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(assign),
                        [](unsigned char c) { return std::isalnum(c) || c == '_'; });
        if (is_env)
            candidate.env.emplace_back(word.substr(0, assign), word.substr(assign + 1));
        else
            candidate.argv.push_back(word);
    }
    if (candidate.argv.empty())
        return std::nullopt;
    return candidate;
}

int watch_overhead(Candidate const& bare, int rounds, double settle_s) {
    Watcher watcher;
    std::vector<double> watched, unwatched, latency;
    for (int round = 0; round < rounds; ++round) {
        for (bool watch : {round % 2 == 0, round % 2 != 0}) {
            watcher.watch(watch);
            auto run = run_once(bare, watcher, settle_s, watch);
            if (!run.self_map_ms)
                continue;
            (watch ? watched : unwatched).push_back(*run.self_map_ms);
            if (watch && run.map_ms)
                latency.push_back(*run.map_ms - *run.self_map_ms);
        }
    }
    auto w = stats(watched), u = stats(unwatched), l = stats(latency);
    std::printf("window's own exec->map-event, ms (min/median/max over %d rounds)\n", rounds);
    std::printf("  watched    %8.1f %8.1f %8.1f\n", w.min, w.median, w.max);
    std::printf("  unwatched  %8.1f %8.1f %8.1f\n", u.min, u.median, u.max);
    std::printf("  ratio of medians watched/unwatched: %.3f\n", w.median / u.median);
    std::printf("watcher's MapNotify minus the window's map-event, ms: %.2f %.2f %.2f\n", l.min,
                l.median, l.max);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 15;
    int warmup = 1;
    double settle_s = 3.0;
    std::string reference;
    std::string serve;
    bool overhead = false;
    std::vector<std::string> specs;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.starts_with("--rounds="))
            rounds = std::stoi(arg.substr(9));
        else if (arg.starts_with("--warmup="))
            warmup = std::stoi(arg.substr(9));
        else if (arg.starts_with("--settle="))
            settle_s = std::stod(arg.substr(9));
        else if (arg.starts_with("--reference="))
            reference = arg.substr(12);
        else if (arg.starts_with("--serve="))
            serve = arg.substr(8);
        else if (arg == "--watch-overhead")
            overhead = true;
        else if (!arg.starts_with("--") && arg.find('=') != std::string::npos)
            specs.push_back(arg);
        else {
            std::fprintf(stderr, "startup_bench: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (specs.empty() || rounds < 1 || warmup < 0) {
        std::fputs("usage: startup_bench [--rounds=N] [--warmup=N] [--settle=S] [--reference=NAME] "
                   "[--serve=FOLDER] [--watch-overhead] NAME=COMMAND...\n",
                   stderr);
        return 2;
    }

    std::optional<bench::StaticSite> site;
    std::string url;
    if (!serve.empty()) {
        site.emplace(serve);
        // The same shape of address as the hosted app's.
        url = site->url("/?app=1");
        std::printf("page served at %s\n", url.c_str());
    }
    std::vector<Candidate> candidates;
    for (auto const& spec : specs) {
        auto candidate = parse_candidate(spec, url);
        if (!candidate) {
            std::fprintf(stderr, "startup_bench: no command in %s\n", spec.c_str());
            return 2;
        }
        candidates.push_back(std::move(*candidate));
    }
    if (overhead)
        return watch_overhead(candidates.front(), rounds, settle_s);
    if (reference.empty())
        reference = candidates.back().name;

    Watcher watcher;
    std::map<std::string, std::vector<Run>> runs;
    for (int round = -warmup; round < rounds; ++round) {
        auto const order = round_order(candidates.size(), round < 0 ? 0 : round);
        for (std::size_t k : order) {
            auto const& candidate = candidates[k];
            auto run = run_once(candidate, watcher, settle_s, true);
            if (round >= 0)
                runs[candidate.name].push_back(run);
        }
        if (round < 0)
            std::fprintf(stderr, "warm-up round %d/%d done\n", round + warmup + 1, warmup);
        else
            std::fprintf(stderr, "round %d/%d done\n", round + 1, rounds);
    }

    std::printf("%d interleaved rounds after %d warm-up, figures %.1f s after exec "
                "(min / median / max)\n",
                rounds, warmup, settle_s);
    for (auto const& figure : figures) {
        std::printf("%s\n", figure.label);
        for (auto const& candidate : candidates) {
            auto s = stats(present(column(runs[candidate.name], figure)));
            std::printf("  %-14s %9.1f %9.1f %9.1f\n", candidate.name.c_str(), s.min, s.median,
                        s.max);
        }
    }
    std::printf("ratio to %s, round by round: median [95 %% interval]\n", reference.c_str());
    auto const& base = runs[reference];
    for (auto const& candidate : candidates) {
        if (candidate.name == reference)
            continue;
        std::printf("  %s\n", candidate.name.c_str());
        for (auto const& figure : figures) {
            if (std::string_view(figure.label) == "processes")
                continue;
            auto ratio = bench::median_interval(bench::per_round_ratios(
                column(runs[candidate.name], figure), column(base, figure)));
            std::printf("    %-16s %.3f [%.3f-%.3f] (%zu rounds)\n", figure.label, ratio.estimate,
                        ratio.low, ratio.high, ratio.count);
        }
        auto missing = std::count_if(runs[candidate.name].begin(), runs[candidate.name].end(),
                                     [](Run const& r) { return !r.map_ms; });
        if (missing)
            std::printf("    (%ld runs never mapped)\n", static_cast<long>(missing));
    }
    return 0;
}
