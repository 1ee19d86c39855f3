#pragma once

#include <webkit2/webkit2.h>

#include <memory>

// Owners for WebKit's reference-counted boxed types, which are not GObjects and so have release
// functions of their own. Like the GLib owners, they take over a reference the caller holds.
namespace shell::gtk {

namespace detail {

struct UserScriptUnref {
    void operator()(WebKitUserScript* script) const noexcept { webkit_user_script_unref(script); }
};
struct ScriptMessageReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const noexcept {
        webkit_script_message_reply_unref(reply);
    }
};

} // namespace detail

using OwnedUserScript = std::unique_ptr<WebKitUserScript, detail::UserScriptUnref>;
using OwnedScriptMessageReply =
    std::unique_ptr<WebKitScriptMessageReply, detail::ScriptMessageReplyUnref>;

} // namespace shell::gtk
