#include "shell/app.hpp"

#include "shell/bridge/dispatch.hpp"
#include "shell/local_origin.hpp"
#include "shell/plugins/channel.hpp"
#include "shell/plugins/core.hpp"
#include "support/panic.hpp"

#include <sys/random.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace shell {

struct AppState final : RuntimeHandler {
    explicit AppState(Context context)
        : context(std::move(context)) {}

    Context context;
    PluginStore plugins;
    Environment environment;
    std::string invoke_key;
    std::unique_ptr<Runtime> runtime;
    EventCallback callback;
    App* app = nullptr;

    void on_ready() override {
        for (auto const& window : context.config.app.windows) {
            if (!window.create)
                continue;
            if (auto created = runtime->create_window(window, context.default_window_icon);
                !created)
                support::panic("Failed to setup app: " + created.error());
        }
        context.assets->setup(*app);
        callback(*app, ReadyEvent{});
    }

    void on_exit_requested() override { callback(*app, ExitRequestedEvent{}); }

    void on_invoke(InvokeRequest request, std::function<void(InvokeResult)> reply) override {
        reply(app->invoke(request));
    }

    std::optional<LocalResponse> on_local_request(std::string_view path) override {
        return serve_local(*context.assets, path);
    }
};

namespace {

Environment read_environment() {
    // The system's record of the command line: NUL-separated arguments.
    Environment environment;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string all{std::istreambuf_iterator<char>(cmdline), std::istreambuf_iterator<char>()};
    for (std::size_t start = 0; start < all.size();) {
        auto end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        environment.args.emplace_back(all, start, end - start);
        start = end + 1;
    }
    return environment;
}

std::expected<void, BuildError>
initialize_plugin(App& app, Plugin& plugin, std::map<std::string, nlohmann::json> const& settings) {
    static nlohmann::json const empty_section = nlohmann::json::object();
    auto section = settings.find(std::string(plugin.name()));
    auto initialised =
        plugin.initialize(app, section != settings.end() ? section->second : empty_section);
    if (!initialised)
        return std::unexpected(BuildError{"failed to initialize plugin `" +
                                          std::string(plugin.name()) +
                                          "`: " + initialised.error()});
    return {};
}

std::expected<void, BuildError>
register_plugin(App& app, PluginStore& store, std::map<std::string, nlohmann::json> const& settings,
                std::unique_ptr<Plugin> plugin) {
    auto lock = store.lock();
    if (auto initialised = initialize_plugin(app, *plugin, settings); !initialised)
        return initialised;
    store.push(lock, std::move(plugin));
    return {};
}

} // namespace

App::App(std::unique_ptr<AppState> state)
    : m_state(std::move(state)) {
    m_state->app = this;
}
App::App(App&& other) noexcept
    : m_state(std::move(other.m_state)) {
    m_state->app = this;
}
App& App::operator=(App&& other) noexcept {
    m_state = std::move(other.m_state);
    m_state->app = this;
    return *this;
}
App::~App() = default;

Context const& App::context() const noexcept { return m_state->context; }
Environment const& App::environment() const noexcept { return m_state->environment; }
PluginStore& App::plugins() noexcept { return m_state->plugins; }
std::string const& App::invoke_key() const noexcept { return m_state->invoke_key; }

InvokeResult App::invoke(InvokeRequest const& request) {
    return bridge::dispatch(*this, m_state->context.runtime_authority, request);
}

void App::run(EventCallback callback) && {
    m_state->callback = std::move(callback);
    // The state must outlive the loop, which never returns; the runtime keeps a reference.
    auto& state = *m_state;
    state.runtime->run(state);
    std::abort(); // unreachable: the runtime ends the process
}

Builder::Builder(RuntimeFactory runtime_factory)
    : m_runtime_factory(std::move(runtime_factory))
    , m_invoke_key(random_key()) {}

std::expected<App, BuildError> Builder::build(Context context) && {
    App app(std::make_unique<AppState>(std::move(context)));
    auto& state = *app.m_state;
    state.invoke_key = std::move(m_invoke_key);

    apply_webview_runtime_location(state.context.config.bundle.windows.webviewInstallMode,
                                   resource_dir());

    auto runtime = m_runtime_factory(RuntimeOptions{
        .identifier = state.context.config.identifier,
        .invoke_key = state.invoke_key,
        .any_thread = m_any_thread,
    });
    if (!runtime)
        return std::unexpected(BuildError{runtime.error()});
    state.runtime = std::move(*runtime);

    auto const& settings = state.context.config.plugins;
    for (auto& plugin : plugins::make_core_plugins())
        if (auto registered = register_plugin(app, state.plugins, settings, std::move(plugin));
            !registered)
            return std::unexpected(registered.error());

    state.environment = read_environment();
    if (auto registered =
            register_plugin(app, state.plugins, settings, plugins::make_channel_plugin());
        !registered)
        return std::unexpected(registered.error());

    auto lock = state.plugins.lock();
    for (auto const& plugin : state.plugins.plugins(lock))
        if (auto initialised = initialize_plugin(app, *plugin, settings); !initialised)
            return std::unexpected(initialised.error());
    lock.unlock();
    return app;
}

void apply_webview_runtime_location(WebviewInstallMode const& mode,
                                    std::optional<std::filesystem::path> const& resource_dir) {
    auto const* fixed = std::get_if<FixedRuntime>(&mode);
    if (!fixed || !resource_dir)
        return;
    auto folder = (*resource_dir / fixed->path).string();
    if (setenv("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", folder.c_str(), 1) != 0)
        support::panic("failed to set WEBVIEW2_BROWSER_EXECUTABLE_FOLDER: " +
                       std::error_code(errno, std::generic_category()).message());
}

std::optional<std::filesystem::path> resource_dir() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.has_parent_path())
        return std::nullopt;
    return executable.parent_path();
}

std::string random_key() {
    unsigned char bytes[16];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        auto got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            support::panic("the system's random source failed: " +
                           std::error_code(errno, std::generic_category()).message());
        }
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string key;
    key.reserve(2 * sizeof bytes);
    for (auto b : bytes) {
        key += digits[b >> 4];
        key += digits[b & 0xF];
    }
    return key;
}

} // namespace shell
