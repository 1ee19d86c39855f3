#include "shell/gtk/bridge.hpp"

#include "shell/bridge/message.hpp"
#include "shell/gtk/bridge_scripts.hpp"
#include "shell/gtk/gtk_backend.hpp"
#include "shell/gtk/webkit_owned.hpp"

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

// The web view's handle for answering one message. A message the shell never answers (a panic
// on the way) is still answered, so that the page's call settles.
class ScriptReply {
public:
    ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply))
        , m_context(JSC_CONTEXT(g_object_ref(context))) {}
    ScriptReply(ScriptReply const&) = delete;
    ScriptReply& operator=(ScriptReply const&) = delete;
    ~ScriptReply() {
        if (!m_answered)
            webkit_script_message_reply_return_error_message(m_reply.get(), "the call was dropped");
    }

    void send(std::string const& text) noexcept {
        m_answered = true;
        GOwned<JSCValue> value(jsc_value_new_string(m_context.get(), text.c_str()));
        webkit_script_message_reply_return_value(m_reply.get(), value.get());
    }

private:
    OwnedScriptMessageReply m_reply;
    GOwned<JSCContext> m_context;
    bool m_answered = false;
};

// What the handler of one web view hands its messages to.
struct BridgeTarget {
    GtkBackend& backend;
    NativeWindow& window;
};

void fill(std::string& script, std::string_view placeholder, std::string const& value) {
    script.replace(script.find(placeholder), placeholder.size(), value);
}

std::string page_script() {
    std::string script(scripts::page_script);
    fill(script, "@LIMIT@", std::to_string(bridge::max_message_size));
    return script;
}

std::string isolated_script(std::string const& invocation_key) {
    std::string script(scripts::isolated_script);
    // Written as a JSON string, which is also a script string literal whatever the key holds.
    fill(script, "@KEY@", nlohmann::json(invocation_key).dump());
    fill(script, "@LIMIT@", std::to_string(bridge::max_message_size));
    return script;
}

void add_script(WebKitUserContentManager* content, std::string const& source, char const* world) {
    OwnedUserScript script(
        world ? webkit_user_script_new_for_world(
                    source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
              : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                       nullptr));
    webkit_user_content_manager_add_script(content, script.get());
}

std::optional<std::string> message_text(JSCValue* value) {
    if (!jsc_value_is_string(value))
        return std::nullopt;
    GOwnedText text(jsc_value_to_string(value));
    if (!text)
        return std::nullopt;
    return std::string(text.get());
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto const& target = *static_cast<BridgeTarget const*>(data);
    ScriptReply pending(reply, jsc_value_get_context(value));
    // Nothing may unwind into WebKit: a failure on the way leaves the reply to `pending`.
    target.backend.guarded([&] {
        auto text = message_text(value);
        pending.send(target.backend.events().on_message(target.window, text));
    });
    return TRUE;
}

} // namespace

void install_bridge(WebKitUserContentManager* content, GtkBackend& backend, NativeWindow& window) {
    std::string const world(scripts::world_name);
    std::string const handler(scripts::handler_name);
    add_script(content, page_script(), nullptr);
    add_script(content, isolated_script(backend.options().invocation_key), world.c_str());

    // The handler exists only in the shell's own world: page scripts cannot post to it.
    // The signal owns the target until the content manager goes away.
    auto owned = std::make_unique<BridgeTarget>(BridgeTarget{backend, window});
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
