#include "shell/bridge/handler.hpp"

#include "shell/app.hpp"
#include "shell/bridge/dispatch.hpp"
#include "shell/bridge/message.hpp"
#include "shell/window.hpp"

#include <exception>
#include <utility>

namespace shell::bridge {

namespace {

std::string answer(App& app, Window& window, std::string_view text) {
    auto message = parse_message(text);
    if (!message)
        return reply_text(message.error().id, std::unexpected(message.error().message));
    // The web view carries its window's label: each window holds one web view.
    InvokeRequest request{
        .command = std::move(message->command),
        .payload = std::move(message->payload),
        .invoke_key = std::move(message->invoke_key),
        .caller =
            Caller{
                .window_label = window.label(),
                .webview_label = window.label(),
                .local = message->local,
                .url = std::move(message->url),
            },
        .window = &window,
    };
    return reply_text(message->id, dispatch(app, app.context().runtime_authority, request));
}

} // namespace

std::string handle_message(App& app, Window& window, std::optional<std::string_view> text) {
    if (!text)
        return reply_text(std::nullopt,
                          std::unexpected(std::string("malformed bridge message: not a text")));
    try {
        return answer(app, window, *text);
    } catch (std::exception const& failure) {
        return reply_text(std::nullopt,
                          std::unexpected(std::string("the call failed: ") + failure.what()));
    }
}

} // namespace shell::bridge
