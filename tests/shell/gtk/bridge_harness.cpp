// Runs the real shell (default builder, GTK back end, web view, the program's grant for "main")
// with one window of a chosen label and address, serving test pages on the local origin.
// It prints on its error stream:
//   TITLE <title>     each title the web view's document takes (the pages report through it)
//   SERVED <path>     each path the local origin is asked for
//   CALL <id>         the request id of each message the bridge's native handler receives
// A page title "navigate:<url>" makes the shell load <url> in the web view as its own load. With
// --probe-key, the first "report:" title makes the harness post two calls straight from the
// bridge's own script world, one without the invocation key and one with a wrong key; their replies
// become the title "keyprobe:<replies>".
//   shell_gtk_bridge_harness --label=<label> --url=<address> [--probe-key]

#include "capabilities/grant.hpp"
#include "capabilities/manifests.hpp"
#include "shell/glib.hpp"
#include "shell/gtk/bridge_scripts.hpp"
#include "shell/gtk/default_builder.hpp"
#include "shell/gtk/navigation.hpp"
#include "shell/plugins/channel.hpp"
#include "support/panic.hpp"
#include "tests/common/context.hpp"
#include "tests/common/stub_assets.hpp"
#include "tests/common/web_view.hpp"
#include "tests/shell/gtk/bridge_pages.hpp"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

void print(std::string const& line) {
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

class TestAssets final : public tolvane::test::StubAssets {
public:
    explicit TestAssets(std::string label)
        : m_label(std::move(label)) {}

    void setup(shell::App& app) override {
        auto& channels = *shell::plugins::channel_plugin(app.plugins());
        auto own = channels.open(m_label);
        channels.send(own, "hello");
        auto foreign = channels.open("elsewhere");
        channels.send(foreign, "secret");
        m_channels = "window.__test_channels = {own: '" + own + "', foreign: '" + foreign + "'};";
    }

    std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override {
        print("SERVED " + std::string(path));
        if (path == "/common.js")
            return bytes(tolvane::test::bridge_pages::common_script);
        if (path == "/channels.js")
            return bytes(m_channels);
        if (path == "/local.html")
            return bytes(tolvane::test::bridge_pages::local_page);
        if (path == "/reopened.html")
            return bytes(tolvane::test::bridge_pages::reopened_page);
        if (path == "/after.html")
            return bytes(tolvane::test::bridge_pages::after_page);
        if (path == "/framed.html")
            return bytes(tolvane::test::bridge_pages::framed_page);
        if (path == "/huge.html")
            return bytes(tolvane::test::bridge_pages::huge_page);
        if (path == "/hop.html")
            return bytes(tolvane::test::bridge_pages::hop_page);
        return std::nullopt;
    }

private:
    std::string m_label;
    std::string m_channels;
};

constexpr std::string_view key_probe = R"JS((() => {
  const handler = window.webkit.messageHandlers.shell_bridge;
  const message = (fields) => JSON.stringify(Object.assign(fields, {
    origin: 'app://localhost', location_origin: 'app://localhost', ancestors: [],
    url: 'app://localhost/local.html',
    request: JSON.stringify({ id: 1, cmd: 'plugin:window|title' }) }));
  Promise.all([handler.postMessage(message({})),
               handler.postMessage(message({ key: '00000000000000000000000000000000' }))])
    .then((replies) => { document.title = 'keyprobe:' + JSON.stringify(replies); },
          (error) => { document.title = 'keyprobe:failed ' + error; });
})();)JS";

bool probe_key = false;

void on_title(WebKitWebView* webview, GParamSpec*, gpointer) {
    char const* raw = webkit_web_view_get_title(webview);
    std::string title = raw ? raw : "";
    print("TITLE " + title);
    // Tell the page this title was seen, so that it sets the next one only then.
    auto const ack =
        "window.__title_seen && window.__title_seen(" + nlohmann::json(title).dump() + ");";
    webkit_web_view_evaluate_javascript(webview, ack.c_str(), static_cast<gssize>(ack.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    constexpr std::string_view navigate = "navigate:";
    if (title.starts_with(navigate))
        shell::gtk::load(webview, title.substr(navigate.size()));
    if (probe_key && title.starts_with("report:")) {
        probe_key = false;
        std::string const world(shell::gtk::scripts::world_name);
        webkit_web_view_evaluate_javascript(webview, key_probe.data(),
                                            static_cast<gssize>(key_probe.size()), world.c_str(),
                                            nullptr, nullptr, nullptr, nullptr);
    }
}

gboolean on_bridge_message(GSignalInvocationHint*, guint count, GValue const* values, gpointer) {
    if (count < 2)
        return TRUE;
    auto* value = static_cast<JSCValue*>(g_value_get_object(&values[1]));
    if (!value || !jsc_value_is_string(value))
        return TRUE;
    shell::GOwnedText text(jsc_value_to_string(value));
    auto message = nlohmann::json::parse(text.get(), nullptr, false);
    if (message.is_object() && message["request"].is_string()) {
        auto request = nlohmann::json::parse(message["request"].get<std::string>(), nullptr, false);
        if (request.is_object())
            print("CALL " + request["id"].dump());
    }
    return TRUE;
}

// Sees each message before the shell's handler, which ends the signal's emission.
void watch_bridge_messages() {
    guint signal =
        g_signal_lookup("script-message-with-reply-received", WEBKIT_TYPE_USER_CONTENT_MANAGER);
    g_signal_add_emission_hook(signal, 0, &on_bridge_message, nullptr, nullptr);
}

void watch_titles() {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (auto* webview = tolvane::test::web_view_of(GTK_WIDGET(w->data)))
            g_signal_connect(webview, "notify::title", G_CALLBACK(&on_title), nullptr);
    g_list_free(windows);
}

} // namespace

int main(int argc, char** argv) {
    std::string label = "main";
    std::string url = "app://localhost/local.html";
    for (int i = 1; i < argc; ++i) {
        std::string_view arg(argv[i]);
        if (arg.starts_with("--label="))
            label = arg.substr(8);
        else if (arg.starts_with("--url="))
            url = arg.substr(6);
        else if (arg == "--probe-key")
            probe_key = true;
    }
    return support::run_main([&] {
        shell::WindowConfig window;
        window.label = label;
        window.title = "Tolvane";
        window.url = shell::ExternalAddress{
            support::unwrap(shell::Url::parse(url), std::source_location::current())};
        shell::Context context = tolvane::test::empty_context(std::make_unique<TestAssets>(label));
        context.config.identifier = "com.tolvane.bridge-test";
        context.config.app.windows.push_back(std::move(window));
        context.runtime_authority = tolvane::build_authority(tolvane::build_manifests(), "main",
                                                             std::source_location::current());
        auto app = support::unwrap(shell::default_builder().build(std::move(context)),
                                   std::source_location::current());
        app->run([](shell::App&, shell::RunEvent const& event) {
            if (std::holds_alternative<shell::ReadyEvent>(event)) {
                watch_titles();
                watch_bridge_messages();
            }
        });
    });
}
