// One script-bridge round trip as a page sees it, in the real web view: a local page awaits
// `plugin:window|title` through `window.__shell_invoke`, call after call, on the real shell; the
// same page then runs against a bare WebKit message-with-reply handler, which answers a constant
// text at once: the least a call that carries text there and back can cost.
//   bridge_roundtrip_bench [--rounds=R] [--calls=N]
// runs a warm-up round and then R rounds, each one process per side, the side that starts
// alternating; it prints p10, median and p90 per call over all rounds, and the ratios of the
// shell's to the bare side's, taken round by round, as their median with a 95 % bootstrap
// interval.
//   bridge_roundtrip_bench --side=shell|bare --calls=N
// is one such process: it prints each call's time in milliseconds on standard output.

#include "bench/ratio.hpp"
#include "capabilities/grant.hpp"
#include "capabilities/manifests.hpp"
#include "shell/app.hpp"
#include "shell/glib.hpp"
#include "shell/gtk/default_builder.hpp"
#include "support/panic.hpp"
#include "tests/common/web_view.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int warmup_calls = 200;

// The page's call goes through the shell's bridge when the shell gave it one, else straight to
// the bare handler; it awaits one call after another and says "done" in its title. The page's
// own clock has a resolution of 1 ms, too coarse for one call, so the times are taken natively:
// every message reaches the UI process as one emission of the content manager's signal, and with
// one call in flight the time from one emission to the next is one whole round trip.
constexpr std::string_view page_template = R"HTML(<!doctype html>
<html><head><title>bench</title></head><body><script>
const calls = @CALLS@, warmup = @WARMUP@;
const call = window.__shell_invoke
  ? () => window.__shell_invoke('plugin:window|title')
  : (() => {
      const handler = window.webkit.messageHandlers.bench;
      return () => handler.postMessage('plugin:window|title');
    })();
(async () => {
  for (let i = 0; i < warmup + calls + 1; ++i) {
    const title = await call();
    if (title !== 'Tolvane') throw new Error('unexpected answer ' + title);
  }
  document.title = 'done';
})().catch((error) => { document.title = 'failed: ' + error; });
</script></body></html>)HTML";

std::vector<std::int64_t> s_arrivals;
int s_calls = 0;

gboolean on_emission(GSignalInvocationHint*, guint, GValue const*, gpointer) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    s_arrivals.push_back(std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
    return TRUE;
}

void hook_messages() {
    g_type_class_ref(WEBKIT_TYPE_USER_CONTENT_MANAGER);
    guint signal =
        g_signal_lookup("script-message-with-reply-received", WEBKIT_TYPE_USER_CONTENT_MANAGER);
    g_signal_add_emission_hook(signal, 0, &on_emission, nullptr, nullptr);
}

std::string page(int calls) {
    std::string text(page_template);
    auto fill = [&text](std::string_view placeholder, int value) {
        text.replace(text.find(placeholder), placeholder.size(), std::to_string(value));
    };
    fill("@CALLS@", calls);
    fill("@WARMUP@", warmup_calls);
    return text;
}

void on_title(WebKitWebView* webview, GParamSpec*, gpointer) {
    char const* raw = webkit_web_view_get_title(webview);
    std::string_view title = raw ? raw : "";
    if (title.starts_with("failed")) {
        std::fprintf(stderr, "the page %.*s\n", static_cast<int>(title.size()), title.data());
        std::_Exit(1);
    }
    if (title != "done")
        return;
    auto const first = s_arrivals.size() - static_cast<std::size_t>(s_calls) - 1;
    for (auto i = first; i + 1 < s_arrivals.size(); ++i)
        std::printf("%.6f\n", static_cast<double>(s_arrivals[i + 1] - s_arrivals[i]) / 1e6);
    std::fflush(stdout);
    std::_Exit(0);
}

void watch_titles() {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (auto* webview = tolvane::test::web_view_of(GTK_WIDGET(w->data)))
            g_signal_connect(webview, "notify::title", G_CALLBACK(&on_title), nullptr);
    g_list_free(windows);
}

class BenchAssets final : public shell::Assets {
public:
    explicit BenchAssets(std::string page)
        : m_page(std::move(page)) {}
    void setup(shell::App&) override {}
    std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override {
        if (path != "/bench.html")
            return std::nullopt;
        return std::vector<std::uint8_t>(m_page.begin(), m_page.end());
    }
    std::vector<std::pair<std::string_view, std::span<std::uint8_t const>>> list() const override {
        return {};
    }
    std::vector<shell::CspHash> csp_hashes(std::string_view) const override { return {}; }

private:
    std::string m_page;
};

[[noreturn]] void run_shell(int calls) {
    s_calls = calls;
    std::exit(support::run_main([&] {
        shell::WindowConfig window;
        window.label = "main";
        window.title = "Tolvane";
        window.url = shell::ExternalAddress{support::unwrap(
            shell::Url::parse("app://localhost/bench.html"), std::source_location::current())};
        shell::Config config;
        config.identifier = "com.tolvane.bridge-bench";
        config.app.windows.push_back(std::move(window));
        auto app = support::unwrap(
            shell::default_builder().build(shell::Context{
                .config = std::move(config),
                .package_info = {},
                .default_window_icon = std::nullopt,
                .runtime_authority = tolvane::build_authority(tolvane::build_manifests(), "main",
                                                              std::source_location::current()),
                .assets = std::make_unique<BenchAssets>(page(calls)),
            }),
            std::source_location::current());
        app->run([](shell::App&, shell::RunEvent const& event) {
            if (std::holds_alternative<shell::ReadyEvent>(event)) {
                hook_messages();
                watch_titles();
            }
        });
    }));
}

// The answer is a constant: nothing is read from the message, nothing is built.
gboolean on_bare_message(WebKitUserContentManager*, JSCValue* value,
                         WebKitScriptMessageReply* reply, gpointer) {
    shell::GOwned<JSCValue> result(jsc_value_new_string(jsc_value_get_context(value), "Tolvane"));
    webkit_script_message_reply_return_value(reply, result.get());
    return TRUE;
}

[[noreturn]] void run_bare(int calls) {
    s_calls = calls;
    gtk_init(nullptr, nullptr);
    hook_messages();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Tolvane");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-with-reply-received::bench",
                     G_CALLBACK(&on_bare_message), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bench",
                                                                           nullptr);
    GtkWidget* webview =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
    gtk_container_add(GTK_CONTAINER(window), webview);
    gtk_widget_show_all(window);
    g_signal_connect(webview, "notify::title", G_CALLBACK(&on_title), nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(webview), page(calls).c_str(),
                              "http://localhost/bench.html");
    gtk_main();
    std::exit(1);
}

std::vector<double> run_side(char const* self, std::string const& side, int calls) {
    int out[2];
    if (pipe(out) != 0)
        std::exit(1);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::string side_arg = "--side=" + side, calls_arg = "--calls=" + std::to_string(calls);
        execl(self, self, side_arg.c_str(), calls_arg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string printed;
    char buffer[65536];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::vector<double> times;
    std::istringstream in(printed);
    for (double t; in >> t;)
        times.push_back(t);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || times.size() != std::size_t(calls)) {
        std::fprintf(stderr, "the %s side failed\n", side.c_str());
        std::exit(1);
    }
    return times;
}

double percentile(std::vector<double> const& sorted, double p) {
    auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[index];
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    int calls = 2000;
    std::string side;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg(argv[i]);
        if (arg.starts_with("--rounds="))
            rounds = std::atoi(arg.substr(9).data());
        else if (arg.starts_with("--calls="))
            calls = std::atoi(arg.substr(8).data());
        else if (arg.starts_with("--side="))
            side = arg.substr(7);
    }
    if (calls < 1 || rounds < 1) {
        std::fputs("usage: bridge_roundtrip_bench [--rounds=R] [--calls=N] [--side=shell|bare]\n",
                   stderr);
        return 2;
    }
    if (side == "shell")
        run_shell(calls);
    if (side == "bare")
        run_bare(calls);

    // The web views' profiles go to a folder of the run's own.
    char profile[] = "/tmp/bridge-bench-XXXXXX";
    if (!mkdtemp(profile))
        return 1;
    setenv("XDG_DATA_HOME", profile, 1);
    setenv("XDG_CACHE_HOME", profile, 1);
    std::vector<double> shell_times, bare_times;
    struct Round {
        double p10, median, p90;
    };
    std::vector<std::optional<double>> shell_rounds[3], bare_rounds[3];
    auto const summary = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        return Round{percentile(times, 0.1), percentile(times, 0.5), percentile(times, 0.9)};
    };
    // Round 0 warms up both sides (caches, the first web process) and counts for nothing.
    for (int round = 0; round <= rounds; ++round) {
        for (bool shell_side : {round % 2 == 0, round % 2 != 0}) {
            auto times = run_side(argv[0], shell_side ? "shell" : "bare", calls);
            if (round == 0)
                continue;
            auto& into = shell_side ? shell_times : bare_times;
            into.insert(into.end(), times.begin(), times.end());
            auto const r = summary(times);
            auto* per_round = shell_side ? shell_rounds : bare_rounds;
            per_round[0].push_back(r.p10);
            per_round[1].push_back(r.median);
            per_round[2].push_back(r.p90);
        }
    }
    std::filesystem::remove_all(profile);
    std::sort(shell_times.begin(), shell_times.end());
    std::sort(bare_times.begin(), bare_times.end());
    std::printf("bridge round trip, ms per call (%d rounds of %d calls each side, after a warm-up "
                "round)\n",
                rounds, calls);
    std::printf("  %-6s %8s %8s %8s\n", "", "p10", "median", "p90");
    for (auto [name, times] : {std::pair{"shell", &shell_times}, std::pair{"bare", &bare_times}})
        std::printf("  %-6s %8.4f %8.4f %8.4f\n", name, percentile(*times, 0.1),
                    percentile(*times, 0.5), percentile(*times, 0.9));
    std::printf("ratio shell/bare, round by round: median [95 %% interval]\n");
    char const* labels[] = {"p10", "median", "p90"};
    for (int i = 0; i < 3; ++i) {
        auto ratio =
            bench::median_interval(bench::per_round_ratios(shell_rounds[i], bare_rounds[i]));
        std::printf("  %-6s %.3f [%.3f-%.3f]\n", labels[i], ratio.estimate, ratio.low, ratio.high);
    }
    return 0;
}
