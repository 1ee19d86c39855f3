#pragma once

#include "shell/backend.hpp"
#include "shell/glib.hpp"
#include "shell/gtk/profile.hpp"
#include "shell/gtk/sandbox.hpp"
#include "shell/window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <exception>
#include <memory>
#include <string>

namespace shell::gtk {

class GtkBackend;

/// A top-level GTK window holding one web view, both labelled by the window configuration.
class NativeWindow final : public shell::Window {
public:
    NativeWindow(GtkBackend& backend, WindowConfig const& config, std::string const& start_address,
                 std::optional<Icon> icon);
    ~NativeWindow() override;

    std::string const& label() const noexcept override { return m_label; }
    std::string title() const override;

    GtkWindow* widget() const noexcept { return m_window; }
    WebKitWebView* webview() const noexcept { return m_webview; }

private:
    static void on_destroy(GtkWidget*, gpointer self);

    GtkBackend& m_backend;
    std::string m_label;
    GtkWindow* m_window = nullptr; // owned by GTK's list of toplevels until destroyed
    WebKitWebView* m_webview = nullptr;
    GOwned<WebKitUserContentManager> m_content;
    GOwned<GdkPixbuf> m_icon;
};

/// The GTK 3 + WebKitGTK event loop and its windows.
class GtkBackend final : public Backend {
public:
    GtkBackend(BackendOptions options, SandboxCheck sandbox);
    ~GtkBackend() override;

    std::expected<std::unique_ptr<Window>, std::string>
    create_window(WindowConfig const& config, std::string const& start_address,
                  std::optional<Icon> icon) override;
    void run(BackendEvents& events) override;
    void quit() override;

    BackendOptions const& options() const noexcept { return m_options; }
    WebKitWebContext* web_context() const noexcept { return m_context.get(); }
    BackendEvents& events() const noexcept { return *m_events; }
    /// Gives the web context its cookie store before a window's first load; once is enough.
    void open_cookie_store();

    /// Runs a GLib callback's body; a panic in it ends the loop and continues from `run`.
    template <typename F>
    void guarded(F&& body) noexcept {
        try {
            std::forward<F>(body)();
        } catch (...) {
            fail(std::current_exception());
        }
    }

private:
    void fail(std::exception_ptr failure) noexcept;

    BackendOptions m_options;
    SandboxCheck m_sandbox;
    Profile m_profile;
    GOwned<WebKitWebContext> m_context;
    BackendEvents* m_events = nullptr;
    std::exception_ptr m_failure;
};

/// The GTK back end, once GTK can reach the display.
std::expected<std::unique_ptr<Backend>, std::string> create_backend(BackendOptions const& options);

} // namespace shell::gtk
