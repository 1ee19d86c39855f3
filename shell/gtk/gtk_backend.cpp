#include "shell/gtk/gtk_backend.hpp"

#include "shell/gtk/bridge.hpp"
#include "shell/gtk/cpu_painting.hpp"
#include "shell/gtk/display.hpp"
#include "shell/gtk/downloads.hpp"
#include "shell/gtk/navigation.hpp"
#include "shell/gtk/permissions.hpp"
#include "shell/gtk/profile.hpp"
#include "shell/gtk/recovery.hpp"
#include "shell/gtk/sandbox.hpp"
#include "shell/gtk/scheme.hpp"

namespace shell::gtk {

namespace {

void apply_geometry(GtkWindow* window, WindowConfig const& config) {
    gtk_window_set_default_size(window, static_cast<int>(config.width),
                                static_cast<int>(config.height));
    GdkGeometry geometry{};
    int hints = 0;
    if (config.minWidth || config.minHeight) {
        geometry.min_width = static_cast<int>(config.minWidth.value_or(0));
        geometry.min_height = static_cast<int>(config.minHeight.value_or(0));
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (config.maxWidth || config.maxHeight) {
        geometry.max_width = static_cast<int>(config.maxWidth.value_or(G_MAXSHORT));
        geometry.max_height = static_cast<int>(config.maxHeight.value_or(G_MAXSHORT));
        hints |= GDK_HINT_MAX_SIZE;
    }
    if (hints)
        gtk_window_set_geometry_hints(window, nullptr, &geometry,
                                      static_cast<GdkWindowHints>(hints));
    if (config.center)
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    else if (config.x && config.y)
        gtk_window_move(window, static_cast<int>(*config.x), static_cast<int>(*config.y));
}

void apply_switches(GtkWindow* window, WindowConfig const& config) {
    gtk_window_set_resizable(window, config.resizable);
    gtk_window_set_decorated(window, config.decorations);
    gtk_window_set_deletable(window, config.closable);
    gtk_window_set_focus_on_map(window, config.focus);
    gtk_window_set_accept_focus(window, config.focusable);
    gtk_window_set_keep_above(window, config.alwaysOnTop);
    gtk_window_set_keep_below(window, config.alwaysOnBottom);
    gtk_window_set_skip_taskbar_hint(window, config.skipTaskbar);
    if (config.visibleOnAllWorkspaces)
        gtk_window_stick(window);
    if (config.maximized)
        gtk_window_maximize(window);
    if (config.fullscreen)
        gtk_window_fullscreen(window);
}

void apply_webview_settings(WebKitWebView* webview, WindowConfig const& config) {
    WebKitSettings* settings = webkit_web_view_get_settings(webview);
    webkit_settings_set_enable_javascript(settings, !config.javascriptDisabled);
    webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));
    if (config.userAgent)
        webkit_settings_set_user_agent(settings, config.userAgent->c_str());
    if (config.backgroundColor) {
        auto const& c = *config.backgroundColor;
        GdkRGBA rgba{c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0};
        webkit_web_view_set_background_color(webview, &rgba);
    }
}

GOwned<GdkPixbuf> pixbuf_for(Icon const& icon) {
    // The pixels are constant data that outlive every window: the pixbuf uses them in place.
    return GOwned<GdkPixbuf>(gdk_pixbuf_new_from_data(
        icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
        static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr));
}

} // namespace

NativeWindow::NativeWindow(GtkBackend& backend, WindowConfig const& config,
                           std::string const& start_address, std::optional<Icon> icon)
    : m_backend(backend)
    , m_label(config.label)
    , m_content(webkit_user_content_manager_new()) {
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, config.title.c_str());
    apply_geometry(m_window, config);
    apply_switches(m_window, config);
    if (icon) {
        m_icon = pixbuf_for(*icon);
        gtk_window_set_icon(m_window, m_icon.get());
    }

    install_bridge(m_content.get(), backend, *this);

    m_webview =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", backend.web_context(),
                                     "user-content-manager", m_content.get(), nullptr));
    apply_webview_settings(m_webview, config);
    GtkWidget* content = watch_failures(m_webview, backend.options().recovery_pages);
    install_navigation_policy(m_webview, start_address);
    answer_permission_requests(m_webview);
    gtk_container_add(GTK_CONTAINER(m_window), content);
    g_signal_connect(m_window, "destroy", G_CALLBACK(&NativeWindow::on_destroy), this);

    // Map first: starting the load takes long, and the map request need not wait for it.
    if (config.visible) {
        gtk_widget_show_all(GTK_WIDGET(m_window));
        gdk_display_flush(gtk_widget_get_display(GTK_WIDGET(m_window)));
    }
    // The load needs the cookie store, whose check may still be running: it is waited for here,
    // after the map request.
    backend.open_cookie_store();
    load(m_webview, start_address);
}

NativeWindow::~NativeWindow() {
    uninstall_bridge(m_content.get());
    if (m_window) {
        g_signal_handlers_disconnect_by_data(m_window, this);
        gtk_widget_destroy(GTK_WIDGET(m_window));
    }
}

std::string NativeWindow::title() const {
    char const* title = m_window ? gtk_window_get_title(m_window) : nullptr;
    return title ? title : "";
}

void NativeWindow::on_destroy(GtkWidget*, gpointer self) {
    auto* window = static_cast<NativeWindow*>(self);
    window->m_window = nullptr;
    window->m_webview = nullptr;
    // The shell drops the window here: nothing of it may be used after this call.
    auto& backend = window->m_backend;
    backend.guarded([&] { backend.events().on_window_destroyed(*window); });
}

GtkBackend::GtkBackend(BackendOptions options, SandboxCheck sandbox)
    : m_options(std::move(options))
    , m_sandbox(std::move(sandbox))
    // A persistent profile per application, so that a user stays signed in across runs.
    , m_profile(m_options.identifier) {
    m_context = create_profile_context(m_profile.folders());
    register_local_scheme(*this);
    save_downloads_where_the_user_chooses(m_context.get());
}

GtkBackend::~GtkBackend() = default;

std::expected<std::unique_ptr<Window>, std::string>
GtkBackend::create_window(WindowConfig const& config, std::string const& start_address,
                          std::optional<Icon> icon) {
    // Settled before the first web view, which starts the first web process.
    m_sandbox.apply(m_context.get());
    return std::make_unique<NativeWindow>(*this, config, start_address, icon);
}

void GtkBackend::quit() { gtk_main_quit(); }

void GtkBackend::open_cookie_store() { shell::gtk::open_cookie_store(m_context.get(), m_profile); }

void GtkBackend::fail(std::exception_ptr failure) noexcept {
    if (!m_failure)
        m_failure = std::move(failure);
    gtk_main_quit();
}

void GtkBackend::run(BackendEvents& events) {
    m_events = &events;
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer self) -> gboolean {
            auto* backend = static_cast<GtkBackend*>(self);
            backend->guarded([backend] { backend->m_events->on_ready(); });
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    gtk_main();
    // The process ends once this returns, without taking the back end down.
    m_profile.remove_temporary_folders();
    if (m_failure)
        std::rethrow_exception(m_failure);
}

std::expected<std::unique_ptr<Backend>, std::string> create_backend(BackendOptions const& options) {
    // The engine reads its painting switches when its processes start; decided before the
    // toolkit starts any thread of its own.
    cpu_painting::apply();
    // The sandbox's trial run takes about as long as launching a web process: it runs while
    // GTK starts.
    SandboxCheck sandbox;
    if (!gtk_init_check(nullptr, nullptr))
        return std::unexpected(std::string("failed to initialize GTK: cannot open the display"));
    exit_when_display_lost();
    return std::make_unique<GtkBackend>(options, std::move(sandbox));
}

} // namespace shell::gtk
