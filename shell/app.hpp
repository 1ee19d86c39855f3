#pragma once

#include "shell/backend.hpp"
#include "shell/bridge/dispatch.hpp"
#include "shell/context.hpp"
#include "shell/plugin.hpp"
#include "shell/window_registry.hpp"

#include <expected>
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
/// It stays where it was built: plug-ins and the bridge hold on to it.
class App final : private BackendEvents {
public:
    /// What only the builder can give: applications are made by `Builder::build`.
    class BuildKey {
        friend class Builder;
        BuildKey() = default;
    };

    App(BuildKey, Context context, std::string invocation_key);
    App(App const&) = delete;
    App& operator=(App const&) = delete;
    ~App() override;

    /// Runs the event loop on the calling (main) thread. The process ends inside it: with 0
    /// once the last window has closed.
    [[noreturn]] void run(EventCallback callback);

    Context const& context() const noexcept { return m_context; }
    Environment const& environment() const noexcept { return m_environment; }
    PluginStore& plugins() noexcept { return m_plugins; }
    /// Where every script-bridge call is decided and run.
    bridge::Dispatcher const& bridge() const noexcept { return m_bridge; }
    WindowRegistry const& windows() const noexcept { return m_windows; }

private:
    friend class Builder;

    /// Opens a window of the window list: a new label, its start address, the default icon.
    std::expected<void, std::string> create_window(WindowConfig const& config);

    void on_ready() override;
    void on_window_destroyed(Window& window) override;
    std::string on_message(Window& window, std::optional<std::string_view> text) override;
    std::expected<LocalResponse, LocalError> on_local_request(std::string_view uri) override;

    Context m_context;
    PluginStore m_plugins;
    bridge::Dispatcher m_bridge;
    Environment m_environment;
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
    std::expected<std::unique_ptr<App>, BuildError> build(Context context) &&;

private:
    BackendFactory m_backend_factory;
    std::string m_invocation_key;
    RecoveryPages m_recovery_pages = RecoveryPages::wordless();
};

} // namespace shell
