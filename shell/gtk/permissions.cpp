#include "shell/gtk/permissions.hpp"

namespace shell::gtk {

namespace {

struct Permission {
    char const* kind;
    GType (*type)();
    bool granted;
};

// Every kind of permission a page can ask the web view for, and the shell's answer. None is
// granted and the user is never asked: a page could otherwise ask the user for access in the
// app's name. A kind the engine adds later is denied the same way.
constexpr Permission permissions[] = {
    {"location", &webkit_geolocation_permission_request_get_type, false},
    {"notifications", &webkit_notification_permission_request_get_type, false},
    {"camera, microphone and screen capture", &webkit_user_media_permission_request_get_type,
     false},
    {"names of media devices", &webkit_device_info_permission_request_get_type, false},
    {"media key systems", &webkit_media_key_system_permission_request_get_type, false},
    {"pointer lock", &webkit_pointer_lock_permission_request_get_type, false},
    {"clipboard", &webkit_clipboard_permission_request_get_type, false},
    {"storage access", &webkit_website_data_access_permission_request_get_type, false},
    {"installing media plug-ins", &webkit_install_missing_media_plugins_permission_request_get_type,
     false},
};

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    bool granted = false;
    for (auto const& permission : permissions)
        if (G_TYPE_CHECK_INSTANCE_TYPE(request, permission.type()))
            granted = permission.granted;
    if (granted)
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

} // namespace

void answer_permission_requests(WebKitWebView* webview) {
    g_signal_connect(webview, "permission-request", G_CALLBACK(&on_permission_request), nullptr);
}

} // namespace shell::gtk
