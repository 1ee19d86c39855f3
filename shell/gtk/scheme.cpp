/*
 * Serves the local scheme through the web context. Each request's address goes to the shell's
 * events under the backend's guard, and the answer finishes the request either as a memory stream
 * over the file's bytes with its content type, or as a GError in this file's own domain. The
 * backend is registered as user data with no destroy function, so it must outlive the scheme's
 * use.
 */
#include "shell/gtk/scheme.hpp"

#include "shell/gtk/gtk_backend.hpp"
#include "shell/local_origin.hpp"

#include <memory>
#include <string>
#include <vector>

namespace shell::gtk {

namespace {

GQuark local_origin_error_quark() {
    return g_quark_from_static_string("shell-local-origin-error-quark");
}

enum LocalOriginErrorCode {
    LOCAL_ORIGIN_ERROR_NOT_FOUND,
    LOCAL_ORIGIN_ERROR_FORBIDDEN,
    LOCAL_ORIGIN_ERROR_INVALID_PATH,
};

// NotFound, and any value outside the enumeration, falls through to the not-found code.
LocalOriginErrorCode error_code(LocalError::Kind kind) {
    switch (kind) {
    case LocalError::Kind::NotLocalOrigin:
        return LOCAL_ORIGIN_ERROR_FORBIDDEN;
    case LocalError::Kind::InvalidPath:
        return LOCAL_ORIGIN_ERROR_INVALID_PATH;
    case LocalError::Kind::NotFound:
        break;
    }
    return LOCAL_ORIGIN_ERROR_NOT_FOUND;
}

void finish_with_error(WebKitURISchemeRequest* request, LocalError const& failure) {
    GOwnedError error(g_error_new_literal(local_origin_error_quark(), error_code(failure.kind),
                                          failure.message.c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

// size and data are read before release() because the order in which a call evaluates its
// arguments is unspecified, and body is null once released.
void finish(WebKitURISchemeRequest* request, LocalResponse response) {
    // The bytes stay in their vector; the GBytes releases it with its last reference.
    auto body = std::make_unique<std::vector<std::uint8_t>>(std::move(response.body));
    auto const size = body->size();
    auto* data = body->data();
    GOwnedBytes bytes(g_bytes_new_with_free_func(
        data, size, [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
        body.release()));
    GOwned<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    // A string_view carries no terminating NUL, so the type is copied to get one for c_str.
    std::string const mime(response.mime_type);
    webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(size),
                                     mime.c_str());
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& backend = *static_cast<GtkBackend*>(data);
    std::optional<std::expected<LocalResponse, LocalError>> answer;
    backend.guarded([&] {
        answer = backend.events().on_local_request(webkit_uri_scheme_request_get_uri(request));
    });
    // answer is still empty when guarded returns without the lambda having assigned it; such a
    // request is still finished, as NotFound, so none is left unanswered.
    if (!answer)
        answer = std::unexpected(LocalError{LocalError::Kind::NotFound, "the request failed"});
    if (!*answer)
        finish_with_error(request, answer->error());
    else
        finish(request, std::move(**answer));
}

} // namespace

void register_local_scheme(GtkBackend& backend) {
    std::string scheme(local_scheme);
    webkit_web_context_register_uri_scheme(backend.web_context(), scheme.c_str(), &on_request,
                                           &backend, nullptr);
    // Local to the web process: remote pages can neither navigate to, frame nor fetch from it.
    // Only a test build leaves it out, to show that the navigation policy holds on its own.
#ifndef TOLVANE_TEST_ONLY_SCHEME_NOT_LOCAL
    webkit_security_manager_register_uri_scheme_as_local(
        webkit_web_context_get_security_manager(backend.web_context()), scheme.c_str());
#endif
}

} // namespace shell::gtk
