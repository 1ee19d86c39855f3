#pragma once

#include "shell/icon.hpp"
#include "shell/local_origin.hpp"
#include "shell/recovery.hpp"
#include "shell/window.hpp"
#include "shell/window_config.hpp"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The seam between the portable shell and a platform's windowing back end. The back end is a
// transport: it makes native windows and reports their end, carries script-bridge message
// text in and reply text out, and carries local-origin requests in and answers out. Every
// rule about what those mean lives in the portable shell.
namespace shell {

/// What the back end hands to the shell while its event loop runs (main thread only).
class BackendEvents {
public:
    virtual ~BackendEvents() = default;
    /// The event loop has started.
    virtual void on_ready() = 0;
    /// The native window `window` is gone; the back end no longer touches it.
    virtual void on_window_destroyed(Window& window) = 0;
    /// A script-bridge message from the web view of `window` (absent when what the web view
    /// posted is not a text); the result is the reply text.
    virtual std::string on_message(Window& window, std::optional<std::string_view> text) = 0;
    /// A request for `uri` on the local scheme.
    virtual std::expected<LocalResponse, LocalError> on_local_request(std::string_view uri) = 0;
};

struct BackendOptions {
    /// The application's identifier, naming its persistent web-view profile.
    std::string identifier;
    /// The per-run key the bridge's own script puts on every message.
    std::string invocation_key;
    /// The application's pages and words for a page the web view cannot show.
    RecoveryPages recovery_pages = RecoveryPages::wordless();
};

/// A platform's event loop and native windows.
class Backend {
public:
    virtual ~Backend() = default;
    /// A native window for `config` whose web view loads `start_address`; it lives until the
    /// back end reports it destroyed and the shell drops it.
    virtual std::expected<std::unique_ptr<Window>, std::string>
    create_window(WindowConfig const& config, std::string const& start_address,
                  std::optional<Icon> icon) = 0;
    /// Runs the event loop until `quit`; a panic in an event ends the loop and continues here.
    virtual void run(BackendEvents& events) = 0;
    /// Ends the event loop once the current event is handled.
    virtual void quit() = 0;
};

using BackendFactory =
    std::function<std::expected<std::unique_ptr<Backend>, std::string>(BackendOptions const&)>;

} // namespace shell
