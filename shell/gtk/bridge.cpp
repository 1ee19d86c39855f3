#include "shell/gtk/bridge.hpp"

#include "shell/bridge/message.hpp"
#include "shell/gtk/bridge_scripts.hpp"
#include "shell/gtk/gobject.hpp"
#include "shell/gtk/runtime.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace shell::gtk {

namespace {

static_assert(scripts::page_script.find(scripts::request_event) != std::string_view::npos);
static_assert(scripts::page_script.find(scripts::reply_event) != std::string_view::npos);
static_assert(scripts::isolated_script.find(scripts::request_event) != std::string_view::npos);
static_assert(scripts::isolated_script.find(scripts::reply_event) != std::string_view::npos);
static_assert(scripts::isolated_script.find(scripts::handler_name) != std::string_view::npos);

// The answer to one message; a call that is never answered still settles the page's Promise.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply))
        , m_context(JSC_CONTEXT(g_object_ref(context))) {}
    PendingReply(PendingReply const&) = delete;
    PendingReply& operator=(PendingReply const&) = delete;
    ~PendingReply() {
        if (!m_answered)
            send(bridge::reply_text(m_id, std::unexpected(std::string("the call was dropped"))));
        webkit_script_message_reply_unref(m_reply);
    }

    void set_id(std::uint64_t id) noexcept { m_id = id; }

    void send(std::string const& text) noexcept {
        if (m_answered)
            return;
        m_answered = true;
        GOwned<JSCValue> value(jsc_value_new_string(m_context.get(), text.c_str()));
        webkit_script_message_reply_return_value(m_reply, value.get());
    }

private:
    WebKitScriptMessageReply* m_reply;
    GOwned<JSCContext> m_context;
    std::optional<std::uint64_t> m_id;
    bool m_answered = false;
};

std::string isolated_script(std::string const& invoke_key) {
    std::string script(scripts::isolated_script);
    auto replace = [&script](std::string_view placeholder, std::string const& value) {
        script.replace(script.find(placeholder), placeholder.size(), value);
    };
    // Written as a JSON string, which is also a script string literal whatever the key holds.
    replace("@KEY@", nlohmann::json(invoke_key).dump());
    replace("@LIMIT@", std::to_string(bridge::max_message_size));
    return script;
}

void add_script(WebKitUserContentManager* content, std::string const& source, char const* world) {
    WebKitUserScript* script =
        world
            ? webkit_user_script_new_for_world(
                  source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
            : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

std::optional<std::string> message_text(JSCValue* value) {
    if (!jsc_value_is_string(value))
        return std::nullopt;
    char* text = jsc_value_to_string(value);
    if (!text)
        return std::nullopt;
    std::string copy(text);
    g_free(text);
    return copy;
}

void handle(BridgeTarget const& target, JSCValue* value, std::shared_ptr<PendingReply> reply) {
    auto text = message_text(value);
    if (!text) {
        reply->send(bridge::reply_text(
            std::nullopt, std::unexpected(std::string("malformed bridge message: not a text"))));
        return;
    }
    auto message = bridge::parse_message(*text);
    if (!message) {
        reply->send(
            bridge::reply_text(message.error().id, std::unexpected(message.error().message)));
        return;
    }
    reply->set_id(message->id);
    InvokeRequest request{
        .command = std::move(message->command),
        .payload = std::move(message->payload),
        .invoke_key = std::move(message->invoke_key),
        .caller =
            Caller{
                .window_label = target.window->label(),
                .webview_label = target.webview_label,
                .local = message->local,
                .url = std::move(message->url),
            },
        .window = target.window,
    };
    auto const id = message->id;
    target.invoke(std::move(request), [reply, id](InvokeResult result) {
        reply->send(bridge::reply_text(id, result));
    });
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto const& target = *static_cast<BridgeTarget const*>(data);
    // Nothing may unwind into WebKit: every failure becomes the page's error reply. A panic in
    // a command is caught by the runtime's guard around the call itself.
    try {
        auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
        try {
            handle(target, value, pending);
        } catch (std::exception const& failure) {
            pending->send(bridge::reply_text(
                std::nullopt, std::unexpected(std::string("the call failed: ") + failure.what())));
        }
    } catch (...) {
        webkit_script_message_reply_return_error_message(reply, "the call failed");
    }
    return TRUE;
}

} // namespace

void install_bridge(WebKitUserContentManager* content, BridgeTarget target) {
    std::string const world(scripts::world_name);
    std::string const handler(scripts::handler_name);
    add_script(content, std::string(scripts::page_script), nullptr);
    add_script(content, isolated_script(target.invoke_key), world.c_str());

    // The handler exists only in the shell's own world: page scripts cannot post to it.
    // The signal owns the target until the content manager goes away.
    auto owned = std::make_unique<BridgeTarget>(std::move(target));
    std::string const signal = "script-message-with-reply-received::" + handler;
    g_signal_connect_data(
        content, signal.c_str(), G_CALLBACK(&on_message), owned.release(),
        [](gpointer data, GClosure*) {
            std::unique_ptr<BridgeTarget>(static_cast<BridgeTarget*>(data));
        },
        GConnectFlags{});
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(),
                                                                           world.c_str());
}

void uninstall_bridge(WebKitUserContentManager* content) {
    std::string const world(scripts::world_name);
    std::string const handler(scripts::handler_name);
    webkit_user_content_manager_unregister_script_message_handler_in_world(content, handler.c_str(),
                                                                           world.c_str());
    // Releases the target with the closure that owned it.
    g_signal_handlers_disconnect_matched(content, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                         reinterpret_cast<gpointer>(&on_message), nullptr);
}

} // namespace shell::gtk
