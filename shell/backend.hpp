#pragma once

#include "shell/context.hpp"
#include "shell/invoke.hpp"
#include "shell/window_config.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

/// A file answered on the local origin.
struct LocalResponse {
    std::vector<std::uint8_t> body;
    std::string_view mime_type;
};

/// What the back end asks of the application while its event loop runs (main thread only).
class RuntimeHandler {
public:
    virtual ~RuntimeHandler() = default;
    /// The event loop has started.
    virtual void on_ready() = 0;
    /// The last window has closed; the loop ends the process with code 0 afterwards.
    virtual void on_exit_requested() = 0;
    /// A script-bridge call; `reply` may be called later, exactly once.
    virtual void on_invoke(InvokeRequest request, std::function<void(InvokeResult)> reply) = 0;
    /// A request for `path` on the local origin.
    virtual std::optional<LocalResponse> on_local_request(std::string_view path) = 0;
};

struct RuntimeOptions {
    /// The application's identifier, naming its persistent web-view profile.
    std::string identifier;
    /// The per-run key every script-bridge call must carry.
    std::string invoke_key;
    /// Create the event loop on a thread other than the main thread.
    bool any_thread = false;
};

/// The windowing back end: its event loop and windows.
class Runtime {
public:
    virtual ~Runtime() = default;
    virtual std::expected<void, std::string> create_window(WindowConfig const& config,
                                                           std::optional<Icon> icon) = 0;
    /// Runs the event loop; the process ends inside it.
    [[noreturn]] virtual void run(RuntimeHandler& handler) = 0;
};

using RuntimeFactory =
    std::function<std::expected<std::unique_ptr<Runtime>, std::string>(RuntimeOptions const&)>;

} // namespace shell
