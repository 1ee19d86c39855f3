#pragma once

#include "shell/backend.hpp"
#include "shell/context.hpp"
#include "shell/invoke.hpp"
#include "shell/plugin.hpp"
#include "shell/window_registry.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The application over its back end. The platform's default builder is declared beside the
// back end that defines it (shell/gtk/default_builder.hpp on this platform).
namespace shell {

/// Why the application could not be built.
struct BuildError {
    std::string message;
};
inline std::string describe(BuildError const& error) { return error.message; }

/// The process's command line, as the system gave it.
struct Environment {
    std::vector<std::string> args;
};

/// Events the run step reports to the application's callback.
struct ReadyEvent {};
struct ExitRequestedEvent {};
using RunEvent = std::variant<ReadyEvent, ExitRequestedEvent>;

class App;
using EventCallback = std::function<void(App&, RunEvent const&)>;

/// A built application: the context, the plug-ins, the windows and the back end they run on.
class App final : private BackendEvents {
public:
    App(App&&) = default;
    App& operator=(App&&) = default;
    ~App() override;

    /// Runs the event loop on the calling (main) thread. The process ends inside it: with 0
    /// once the last window has closed.
    [[noreturn]] void run(EventCallback callback) &&;

    Context const& context() const noexcept { return m_context; }
    Environment const& environment() const noexcept { return m_environment; }
    PluginStore& plugins() noexcept { return *m_plugins; }
    std::string const& invoke_key() const noexcept { return m_invoke_key; }
    WindowRegistry const& windows() const noexcept { return m_windows; }

    /// Decides and runs one script-bridge call.
    InvokeResult invoke(InvokeRequest const& request);

private:
    friend class Builder;
    App(Context context, std::string invoke_key);

    /// Opens a window of the window list: a new label, its start address, the default icon.
    std::expected<void, std::string> create_window(WindowConfig const& config);

    void on_ready() override;
    void on_window_destroyed(Window& window) override;
    std::string on_message(Window& window, std::optional<std::string_view> text) override;
    std::expected<LocalResponse, LocalError> on_local_request(std::string_view uri) override;

    Context m_context;
    std::unique_ptr<PluginStore> m_plugins;
    Environment m_environment;
    std::string m_invoke_key;
    std::unique_ptr<Backend> m_backend;
    // Declared after the back end, so that the windows go before it.
    WindowRegistry m_windows;
    EventCallback m_callback;
};

/// Collects what the application is made of before it is built.
class Builder {
public:
    explicit Builder(BackendFactory backend_factory);

    /// The pages and words shown in place of a page the web view cannot show; without them,
    /// the shell's wordless ones.
    Builder& set_recovery_pages(RecoveryPages pages);

    /// Builds the application from the context: shared state, the web-view runtime location,
    /// the back end, the core plug-ins, the environment, the channel plug-in, a final pass.
    std::expected<App, BuildError> build(Context context) &&;

private:
    BackendFactory m_backend_factory;
    std::string m_invoke_key;
    RecoveryPages m_recovery_pages = RecoveryPages::wordless();
};

/// Sets WEBVIEW2_BROWSER_EXECUTABLE_FOLDER for a fixed runtime folder relative to the
/// resource directory; only that mode asks `resource_dir` for it, and an unknown one leaves
/// the variable alone.
void apply_webview_runtime_location(
    WebviewInstallMode const& mode,
    std::function<std::optional<std::filesystem::path>()> const& resource_dir);

/// A fresh key from the system's random source, as hex text.
std::string random_key();

} // namespace shell
