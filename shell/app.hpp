#pragma once

#include "shell/context.hpp"
#include "shell/invoke.hpp"
#include "shell/plugin.hpp"
#include "shell/runtime.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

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

struct AppState;

/// A built application: the context, the plug-ins and the runtime, ready to run.
class App {
public:
    App(App&&) noexcept;
    App& operator=(App&&) noexcept;
    ~App();

    /// Runs the event loop on the calling (main) thread. The process ends inside it.
    [[noreturn]] void run(EventCallback callback) &&;

    Context const& context() const noexcept;
    Environment const& environment() const noexcept;
    PluginStore& plugins() noexcept;
    std::string const& invoke_key() const noexcept;

    /// Decides and runs one script-bridge call.
    InvokeResult invoke(InvokeRequest const& request);

private:
    friend class Builder;
    explicit App(std::unique_ptr<AppState> state);
    std::unique_ptr<AppState> m_state;
};

/// Collects what the application is made of before it is built.
class Builder {
public:
    explicit Builder(RuntimeFactory runtime_factory);

    /// Builds the application from the context: shared state, the web-view runtime location,
    /// the runtime, the core plug-ins, the environment, the channel plug-in, a final pass.
    std::expected<App, BuildError> build(Context context) &&;

private:
    RuntimeFactory m_runtime_factory;
    std::string m_invoke_key;
    bool m_any_thread = false;
};

/// A builder with every default of the shell, on the platform's back end.
Builder default_builder();

/// Sets WEBVIEW2_BROWSER_EXECUTABLE_FOLDER for a fixed runtime folder relative to
/// `resource_dir`; every other mode, or an unknown resource directory, leaves it alone.
void apply_webview_runtime_location(WebviewInstallMode const& mode,
                                    std::optional<std::filesystem::path> const& resource_dir);

/// The folder of the running executable, if the system can tell.
std::optional<std::filesystem::path> resource_dir();

/// A fresh key from the system's random source, as hex text.
std::string random_key();

} // namespace shell
