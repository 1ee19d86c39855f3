#include "shell/app.hpp"

#include "shell/bridge/dispatch.hpp"
#include "shell/bridge/handler.hpp"
#include "shell/local_origin.hpp"
#include "shell/platform.hpp"
#include "shell/plugins/channel.hpp"
#include "shell/plugins/core.hpp"
#include "support/hex.hpp"
#include "support/panic.hpp"

#include <array>
#include <cstdlib>

namespace shell {

namespace {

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

App::App(Context context, std::string invoke_key)
    : m_context(std::move(context))
    , m_plugins(std::make_unique<PluginStore>())
    , m_invoke_key(std::move(invoke_key)) {}

App::~App() = default;

InvokeResult App::invoke(InvokeRequest const& request) {
    return bridge::dispatch(*this, m_context.runtime_authority, request);
}

void App::run(EventCallback callback) && {
    m_callback = std::move(callback);
    // Returns once the last window has closed; a panic in an event continues from here.
    m_backend->run(*this);
    std::exit(0);
}

std::expected<void, std::string> App::create_window(WindowConfig const& config) {
    if (m_windows.contains(config.label))
        return std::unexpected("a window with the label `" + config.label + "` already exists");
    auto window =
        m_backend->create_window(config, start_address(config.url), m_context.default_window_icon);
    if (!window)
        return std::unexpected(std::move(window.error()));
    m_windows.add(std::move(*window));
    return {};
}

void App::on_ready() {
    for (auto const& window : m_context.config.app.windows) {
        if (!window.create)
            continue;
        if (auto created = create_window(window); !created)
            support::panic("Failed to setup app: " + created.error());
    }
    m_context.assets->setup(*this);
    m_callback(*this, ReadyEvent{});
}

void App::on_window_destroyed(Window& window) {
    if (!m_windows.remove(window))
        return;
    // The callback sees the exit request; nothing in this shell prevents it.
    m_callback(*this, ExitRequestedEvent{});
    m_backend->quit();
}

std::string App::on_message(Window& window, std::optional<std::string_view> text) {
    return bridge::handle_message(*this, window, text);
}

std::expected<LocalResponse, LocalError> App::on_local_request(std::string_view uri) {
    return serve_local_request(*m_context.assets, uri);
}

Builder::Builder(BackendFactory backend_factory)
    : m_backend_factory(std::move(backend_factory))
    , m_invoke_key(random_key()) {}

Builder& Builder::set_recovery_pages(RecoveryPages pages) {
    m_recovery_pages = std::move(pages);
    return *this;
}

std::expected<App, BuildError> Builder::build(Context context) && {
    App app(std::move(context), std::move(m_invoke_key));

    apply_webview_runtime_location(app.m_context.config.bundle.windows.webview_install_mode,
                                   &platform::executable_dir);

    // The event loop and every window belong to the main thread.
    if (!support::is_main_thread())
        support::panic("the event loop must be created on the main thread");
    auto backend = m_backend_factory(BackendOptions{
        .identifier = app.m_context.config.identifier,
        .invoke_key = app.m_invoke_key,
        .recovery_pages = std::move(m_recovery_pages),
    });
    if (!backend)
        return std::unexpected(BuildError{backend.error()});
    app.m_backend = std::move(*backend);

    auto& store = *app.m_plugins;
    auto const& settings = app.m_context.config.plugins;
    for (auto& plugin : plugins::make_core_plugins())
        if (auto registered = register_plugin(app, store, settings, std::move(plugin)); !registered)
            return std::unexpected(registered.error());

    app.m_environment = Environment{platform::command_line()};
    if (auto registered = register_plugin(app, store, settings, plugins::make_channel_plugin());
        !registered)
        return std::unexpected(registered.error());

    // Once more over the whole store, so that each plug-in can see those registered after it.
    auto lock = store.lock();
    for (auto const& plugin : store.plugins(lock))
        if (auto initialised = initialize_plugin(app, *plugin, settings); !initialised)
            return std::unexpected(initialised.error());
    lock.unlock();
    return app;
}

void apply_webview_runtime_location(
    WebviewInstallMode const& mode,
    std::function<std::optional<std::filesystem::path>()> const& resource_dir) {
    auto const* fixed = std::get_if<FixedRuntime>(&mode);
    if (!fixed)
        return;
    auto dir = resource_dir();
    if (!dir)
        return;
    auto folder = (*dir / fixed->path).string();
    if (auto set = platform::set_environment("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", folder); !set)
        support::panic("failed to set WEBVIEW2_BROWSER_EXECUTABLE_FOLDER: " + set.error());
}

std::string random_key() {
    std::array<std::uint8_t, 16> bytes{};
    platform::random_bytes(bytes);
    return support::to_hex(bytes);
}

} // namespace shell
