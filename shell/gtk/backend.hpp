#pragma once

#include "shell/gtk/gobject.hpp"
#include "shell/runtime.hpp"
#include "shell/window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace shell::gtk {

class GtkRuntime;

/// A top-level GTK window holding one web view, both labelled by the window configuration.
class NativeWindow final : public shell::Window {
public:
    NativeWindow(GtkRuntime& runtime, WindowConfig const& config, std::optional<Icon> icon);
    ~NativeWindow() override;

    std::string const& label() const noexcept override { return m_label; }
    std::string title() const override;

    GtkWindow* widget() const noexcept { return m_window; }
    WebKitWebView* webview() const noexcept { return m_webview; }

private:
    static void on_destroy(GtkWidget*, gpointer self);

    GtkRuntime& m_runtime;
    std::string m_label;
    GtkWindow* m_window = nullptr; // owned by GTK's list of toplevels until destroyed
    WebKitWebView* m_webview = nullptr;
    GOwned<WebKitUserContentManager> m_content;
    GOwned<GdkPixbuf> m_icon;
};

/// The GTK 3 + WebKitGTK event loop and its windows.
class GtkRuntime final : public Runtime {
public:
    explicit GtkRuntime(RuntimeOptions options);
    ~GtkRuntime() override;

    std::expected<void, std::string> create_window(WindowConfig const& config,
                                                   std::optional<Icon> icon) override;
    [[noreturn]] void run(RuntimeHandler& handler) override;

    RuntimeOptions const& options() const noexcept { return m_options; }
    WebKitWebContext* web_context() const noexcept { return m_context.get(); }
    RuntimeHandler& handler() const noexcept { return *m_handler; }

    /// Runs a GLib callback's body; a panic in it ends the loop and continues from `run`.
    template <typename F>
    void guarded(F&& body) noexcept {
        try {
            std::forward<F>(body)();
        } catch (...) {
            fail(std::current_exception());
        }
    }

    void window_destroyed(NativeWindow* window);

private:
    void fail(std::exception_ptr failure) noexcept;

    RuntimeOptions m_options;
    GOwned<WebKitWebContext> m_context;
    std::vector<std::unique_ptr<NativeWindow>> m_windows;
    RuntimeHandler* m_handler = nullptr;
    std::exception_ptr m_failure;
};

std::expected<std::unique_ptr<Runtime>, std::string> create_runtime(RuntimeOptions const& options);

} // namespace shell::gtk
