/*
 * Builds and runs the application. Builder::build constructs the App in place, then sets the
 * web-view runtime location and makes the back end on the main thread. It registers the core
 * plug-ins, fills the environment, registers the channel plug-in, and initialises every stored
 * plug-in once more. App then answers the back end's events: on ready it opens each window marked
 * for creation and sets up the assets. A message goes to the bridge handler and a local request to
 * the asset server. The last window's destruction raises the exit request and quits the loop.
 */
#include "shell/app.hpp"

#include "shell/bridge/handler.hpp"
#include "shell/key.hpp"
#include "shell/local_origin.hpp"
#include "shell/platform.hpp"
#include "shell/plugins/channel.hpp"
#include "shell/plugins/core.hpp"
#include "shell/webview_runtime.hpp"
#include "support/panic.hpp"

#include <cstdlib>

namespace shell {

namespace {

std::expected<void, BuildError>
initialize_plugin(App& app, Plugin& plugin, std::map<std::string, nlohmann::json> const& settings) {
    // A plug-in without its own settings section gets this shared empty object, so initialize
    // always receives a JSON object.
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
    // The lock is held across initialisation and push. A plug-in whose initialisation fails is
    // dropped and never enters the store.
    auto lock = store.lock();
    if (auto initialised = initialize_plugin(app, *plugin, settings); !initialised)
        return initialised;
    store.push(lock, std::move(plugin));
    return {};
}

} // namespace

// The dispatcher binds to m_context.runtime_authority and m_plugins. Both are declared before
// m_bridge, so they already exist when it takes the references.
App::App(BuildKey, Context context, std::string invocation_key)
    : m_context(std::move(context))
    , m_bridge(std::move(invocation_key), m_context.runtime_authority, m_plugins, *this) {}

App::~App() = default;

void App::run(EventCallback callback) {
    m_callback = std::move(callback);
    // Returns once the last window has closed; a panic in an event continues from here.
    m_backend->run(*this);
    // Reached only after the loop returns. std::exit does not unwind this stack, so the App and
    // its owner are not destroyed on the way out.
    std::exit(0);
}

std::expected<void, std::string> App::create_window(WindowConfig const& config) {
    // Labels must be unique: a duplicate label is refused before the back end is asked for a
    // window.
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
        // One window that cannot be opened ends setup with a panic, and the windows after it in
        // the list are not attempted.
        if (auto created = create_window(window); !created)
            support::panic("Failed to setup app: " + created.error());
    }
    // The assets are set up only after the windows exist, and the ready callback runs last.
    m_context.assets->setup(*this);
    m_callback(*this, ReadyEvent{});
}

void App::on_window_destroyed(Window& window) {
    // Only the destruction of the last window raises the exit request; any earlier window simply
    // leaves the registry.
    if (!m_windows.remove_was_last(window))
        return;
    // The callback sees the exit request; nothing in this shell prevents it.
    m_callback(*this, ExitRequestedEvent{});
    m_backend->quit();
}

std::string App::on_message(Window& window, std::optional<std::string_view> text) {
    return bridge::handle_message(m_bridge, window, text);
}

std::expected<LocalResponse, LocalError> App::on_local_request(std::string_view uri) {
    return serve_local_request(*m_context.assets, uri);
}

Builder::Builder(BackendFactory backend_factory)
    : m_backend_factory(std::move(backend_factory))
    , m_invocation_key(random_key()) {}

Builder& Builder::set_recovery_pages(RecoveryPages pages) {
    m_recovery_pages = std::move(pages);
    return *this;
}

std::expected<std::unique_ptr<App>, BuildError> Builder::build(Context context) && {
    // Built in place: plug-ins see the application as it will run, and it never moves.
    auto app =
        std::make_unique<App>(App::BuildKey{}, std::move(context), std::move(m_invocation_key));

    apply_webview_runtime_location(
        app->m_context.config.bundle.windows_packaging.webview_install_mode,
        &platform::executable_dir);

    // The event loop and every window belong to the main thread.
    if (!support::is_main_thread())
        support::panic("the event loop must be created on the main thread");
    // The key is read back from the bridge after it was moved into the App, so the back end and
    // the dispatcher hold the same key.
    auto backend = m_backend_factory(BackendOptions{
        .identifier = app->m_context.config.identifier,
        .invocation_key = app->m_bridge.invocation_key(),
        .recovery_pages = std::move(m_recovery_pages),
    });
    if (!backend)
        return std::unexpected(BuildError{backend.error()});
    app->m_backend = std::move(*backend);

    auto& store = app->m_plugins;
    auto const& settings = app->m_context.config.plugins;
    for (auto& plugin : plugins::make_core_plugins())
        if (auto registered = register_plugin(*app, store, settings, std::move(plugin));
            !registered)
            return std::unexpected(registered.error());

    // The environment is filled only after the core plug-ins are registered. Their first
    // initialisation therefore sees an empty command line; the channel plug-in and the final pass
    // see the filled one.
    app->m_environment = Environment{platform::command_line()};
    if (auto registered = register_plugin(*app, store, settings, plugins::make_channel_plugin());
        !registered)
        return std::unexpected(registered.error());

    // Once more over the whole store, so that each plug-in can see those registered after it.
    auto lock = store.lock();
    // Every plug-in's initialize runs twice in all, this second time with the store's lock held.
    for (auto const& plugin : store.plugins(lock))
        if (auto initialised = initialize_plugin(*app, *plugin, settings); !initialised)
            return std::unexpected(initialised.error());
    lock.unlock();
    return app;
}

} // namespace shell
