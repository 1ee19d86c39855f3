#include "shell/gtk/recovery.hpp"

#include "shell/glib.hpp"
#include "shell/gtk/navigation.hpp"

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace shell::gtk {

namespace {

struct UriParts {
    std::string scheme;
    std::string host;
};

std::optional<UriParts> uri_parts(char const* uri) {
    GOwnedUri parsed(uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr);
    if (!parsed)
        return std::nullopt;
    char const* host = g_uri_get_host(parsed.get());
    return UriParts{g_uri_get_scheme(parsed.get()), host ? host : ""};
}

LoadFailure classify(GError const* error, bool network_available) {
    if (!network_available)
        return LoadFailure::NoNetwork;
    if (error->domain == G_RESOLVER_ERROR)
        return LoadFailure::HostNotFound;
    if (error->domain == G_TLS_ERROR)
        return LoadFailure::SecureConnection;
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_HOST_NOT_FOUND:
            return LoadFailure::HostNotFound;
        case G_IO_ERROR_CONNECTION_REFUSED:
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_NETWORK_UNREACHABLE:
        case G_IO_ERROR_TIMED_OUT:
        case G_IO_ERROR_CONNECTION_CLOSED:
        case G_IO_ERROR_PROXY_FAILED:
            return LoadFailure::ServerUnreachable;
        default:
            break;
        }
    }
    return LoadFailure::Other;
}

class Recovery {
public:
    Recovery(WebKitWebView* webview, RecoveryPages const& pages)
        : m_webview(webview)
        , m_pages(pages)
        , m_monitor(g_network_monitor_get_default()) {
        g_signal_connect(webview, "load-failed", G_CALLBACK(&on_load_failed), this);
        g_signal_connect(webview, "load-failed-with-tls-errors", G_CALLBACK(&on_tls_errors), this);
        g_signal_connect(webview, "load-changed", G_CALLBACK(&on_load_changed), this);
        g_signal_connect(webview, "web-process-terminated", G_CALLBACK(&on_terminated), this);
        m_network_handler =
            g_signal_connect(m_monitor, "network-changed", G_CALLBACK(&on_network_changed), this);
    }
    Recovery(Recovery const&) = delete;
    Recovery& operator=(Recovery const&) = delete;
    // The web view's handlers go with the web view; the network monitor lives on.
    ~Recovery() { g_signal_handler_disconnect(m_monitor, m_network_handler); }

private:
    // In place of the engine's line of text, for the remote sites a window opens.
    bool show_load_failure(char const* uri, LoadFailure failure) {
        auto parts = uri_parts(uri);
        if (!parts || (parts->scheme != "http" && parts->scheme != "https"))
            return false;
        show(load_failure_page(m_pages, failure, parts->host), uri);
        m_failed_uri = uri;
        return true;
    }

    // The page stands in for `uri` and has its address, so that reloading it loads `uri` again.
    void show(std::string const& html, char const* uri) {
        m_own_page_pending = true;
        expect_own_load(m_webview, uri);
        webkit_web_view_load_alternate_html(m_webview, html.c_str(), uri, uri);
    }

    void load_again(char const* uri) {
        m_own_page_pending = false;
        load(m_webview, uri);
    }

    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char const* uri, GError* error,
                                   gpointer data) {
        auto& self = *static_cast<Recovery*>(data);
        // A load that another one replaced, or one the engine handles itself (a download).
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
            error->domain == WEBKIT_POLICY_ERROR)
            return FALSE;
        auto failure = classify(error, g_network_monitor_get_network_available(self.m_monitor));
        return self.show_load_failure(uri, failure);
    }

    static gboolean on_tls_errors(WebKitWebView*, char const* uri, GTlsCertificate*,
                                  GTlsCertificateFlags, gpointer data) {
        return static_cast<Recovery*>(data)->show_load_failure(uri, LoadFailure::SecureConnection);
    }

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto& self = *static_cast<Recovery*>(data);
        if (event != WEBKIT_LOAD_COMMITTED)
            return;
        // A page that is not the shell's own came in: there is nothing left to try again.
        if (!std::exchange(self.m_own_page_pending, false))
            self.m_failed_uri.reset();
    }

    static void on_terminated(WebKitWebView* webview, WebKitWebProcessTerminationReason reason,
                              gpointer data) {
        auto& self = *static_cast<Recovery*>(data);
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
            return;
        if (self.m_crashes.on_crash(CrashPolicy::Clock::now()) == AfterCrash::Reload) {
            self.m_own_page_pending = false;
            if (char const* uri = webkit_web_view_get_uri(webview))
                expect_own_load(webview, uri);
            webkit_web_view_reload(webview);
            return;
        }
        char const* uri = webkit_web_view_get_uri(webview);
        self.m_failed_uri.reset();
        self.show(crash_page(self.m_pages), uri ? uri : "about:blank");
    }

    static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
        auto& self = *static_cast<Recovery*>(data);
        if (available && self.m_failed_uri)
            self.load_again(self.m_failed_uri->c_str());
    }

    WebKitWebView* m_webview;
    RecoveryPages const& m_pages;
    GNetworkMonitor* m_monitor; // the process's own, never released
    gulong m_network_handler = 0;
    CrashPolicy m_crashes;
    // The address the load-failure page stands in for, while it is shown.
    std::optional<std::string> m_failed_uri;
    // The shell's own page has been asked for and has not come in yet.
    bool m_own_page_pending = false;
};

} // namespace

void watch_failures(WebKitWebView* webview, RecoveryPages const& pages) {
    auto recovery = std::make_unique<Recovery>(webview, pages);
    g_object_set_data_full(
        G_OBJECT(webview), "shell-recovery", recovery.release(),
        [](gpointer data) { std::unique_ptr<Recovery>(static_cast<Recovery*>(data)); });
}

} // namespace shell::gtk
