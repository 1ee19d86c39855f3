#include "shell/gtk/scheme.hpp"

#include "shell/gtk/runtime.hpp"
#include "shell/local_origin.hpp"

#include <memory>
#include <string>
#include <vector>

namespace shell::gtk {

namespace {

GQuark local_origin_error_quark() {
    return g_quark_from_static_string("shell-local-origin-error-quark");
}

enum LocalOriginError { LOCAL_ORIGIN_ERROR_NOT_FOUND, LOCAL_ORIGIN_ERROR_FORBIDDEN };

void finish_with_error(WebKitURISchemeRequest* request, LocalOriginError code,
                       char const* message) {
    GError* error = g_error_new_literal(local_origin_error_quark(), code, message);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& runtime = *static_cast<GtkRuntime*>(data);
    auto path = local_request_path(webkit_uri_scheme_request_get_uri(request));
    if (!path) {
        finish_with_error(request, LOCAL_ORIGIN_ERROR_FORBIDDEN, "not the local origin");
        return;
    }
    std::optional<LocalResponse> response;
    runtime.guarded([&] { response = runtime.handler().on_local_request(*path); });
    if (!response) {
        finish_with_error(request, LOCAL_ORIGIN_ERROR_NOT_FOUND,
                          "no such file on the local origin");
        return;
    }
    auto body = std::make_unique<std::vector<std::uint8_t>>(std::move(response->body));
    auto size = body->size();
    auto* raw = body.release();
    GBytes* bytes = g_bytes_new_with_free_func(
        raw->data(), size, [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
        raw);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    std::string mime(response->mime_type);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size), mime.c_str());
    g_object_unref(stream);
}

} // namespace

void register_local_scheme(GtkRuntime& runtime) {
    std::string scheme(local_scheme);
    webkit_web_context_register_uri_scheme(runtime.web_context(), scheme.c_str(), &on_request,
                                           &runtime, nullptr);
    // Local to the web process: remote pages can neither navigate to, frame nor fetch from it.
    webkit_security_manager_register_uri_scheme_as_local(
        webkit_web_context_get_security_manager(runtime.web_context()), scheme.c_str());
}

} // namespace shell::gtk
