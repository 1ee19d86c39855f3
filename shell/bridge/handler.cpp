/*
 * Turns one bridge message into reply text. A message that is not a text, or any exception thrown
 * while answering, becomes a failure reply with a null id. A parse failure keeps any id the parser
 * managed to read. A parsed message becomes a BridgeCall for the dispatcher, and its result is
 * written under the request's id.
 */
#include "shell/bridge/handler.hpp"

#include "shell/bridge/dispatch.hpp"
#include "shell/bridge/message.hpp"
#include "shell/window.hpp"

#include <exception>
#include <utility>

namespace shell::bridge {

namespace {

std::string answer(Dispatcher const& dispatcher, Window& window, std::string_view text) {
    auto message = parse_message(text);
    if (!message)
        return reply_text(message.error().id, std::unexpected(message.error().message));
    // The web view carries its window's label: each window holds one web view.
    BridgeCall request{
        .command = std::move(message->command),
        .payload = std::move(message->payload),
        .invocation_key = std::move(message->invocation_key),
        .caller =
            Caller{
                .window_label = window.label(),
                .webview_label = window.label(),
                .local = message->local,
                .url = std::move(message->url),
            },
        .window = &window,
    };
    // Dispatching here means the invocation key and the access check are applied before routing.
    return reply_text(message->id, dispatcher.call(request));
}

} // namespace

std::string handle_message(Dispatcher const& dispatcher, Window& window,
                           std::optional<std::string_view> text) {
    if (!text)
        return reply_text(std::nullopt,
                          std::unexpected(std::string("malformed bridge message: not a text")));
    // An exception loses the id: the reply carries a null id even when the request had a readable
    // one.
    try {
        return answer(dispatcher, window, *text);
    } catch (std::exception const& failure) {
        return reply_text(std::nullopt,
                          std::unexpected(std::string("the call failed: ") + failure.what()));
    }
}

} // namespace shell::bridge
