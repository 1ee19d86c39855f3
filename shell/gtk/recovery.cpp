#include "shell/gtk/recovery.hpp"

#include "shell/glib.hpp"
#include "shell/gtk/navigation.hpp"

#include <gio/gio.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace shell::gtk {

namespace {

// How long a web process may leave the user's input unanswered before the bar says so: the
// engine's own wait before it reports a process unresponsive (3 s in WebKitGTK 2.50).
constexpr auto hang_delay = std::chrono::seconds(3);

enum BarResponse : int { wait_response = 1, reload_response = 2 };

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

guint seconds_timeout(std::chrono::seconds wait, GSourceFunc function, gpointer data) {
    return g_timeout_add_seconds(static_cast<guint>(wait.count()), function, data);
}

void remove_source(guint& source) {
    if (source)
        g_source_remove(std::exchange(source, 0));
}

// The bar over the page, hidden until the page's process stops answering. Its theme is the
// desktop's; its words are the application's.
GtkWidget* make_bar(BarText const& text) {
    GtkWidget* bar = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_WARNING);
    if (!text.message.empty()) {
        GtkWidget* label = gtk_label_new(text.message.c_str());
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        gtk_widget_show(label);
        gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar))), label);
    }
    gtk_info_bar_add_button(GTK_INFO_BAR(bar), text.wait.c_str(), wait_response);
    gtk_info_bar_add_button(GTK_INFO_BAR(bar), text.reload.c_str(), reload_response);
    gtk_widget_set_valign(bar, GTK_ALIGN_START);
    // Shown and hidden by itself only, never by the window's showing all it holds.
    gtk_widget_set_no_show_all(bar, TRUE);
    return bar;
}

class Recovery {
public:
    Recovery(WebKitWebView* webview, RecoveryPages const& pages)
        : m_webview(webview)
        , m_pages(pages)
        , m_overlay(gtk_overlay_new())
        , m_bar(make_bar(pages.unresponsive)) {
        gtk_container_add(GTK_CONTAINER(m_overlay), GTK_WIDGET(webview));
        gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), m_bar);
        g_signal_connect(m_bar, "response", G_CALLBACK(&on_bar_response), this);

        g_signal_connect(webview, "load-failed", G_CALLBACK(&on_load_failed), this);
        g_signal_connect(webview, "load-failed-with-tls-errors", G_CALLBACK(&on_tls_errors), this);
        g_signal_connect(webview, "load-changed", G_CALLBACK(&on_load_changed), this);
        g_signal_connect(webview, "decide-policy", G_CALLBACK(&on_decide_policy), this);
        g_signal_connect(webview, "web-process-terminated", G_CALLBACK(&on_terminated), this);
        g_signal_connect(webview, "notify::is-web-process-responsive",
                         G_CALLBACK(&on_responsive_changed), this);
        for (char const* input : {"button-press-event", "key-press-event", "scroll-event"})
            g_signal_connect(webview, input, G_CALLBACK(&on_input), this);
        g_signal_connect(webview, "destroy", G_CALLBACK(&on_destroy), this);
    }
    Recovery(Recovery const&) = delete;
    Recovery& operator=(Recovery const&) = delete;
    ~Recovery() { stop(); }

    GtkWidget* widget() const noexcept { return m_overlay; }

private:
    // Asked for at the first failed load, not with the window: the process's monitor loads GIO's
    // modules and reads the system's network state, which nothing needs before a load fails.
    GNetworkMonitor* monitor() {
        if (!m_monitor) {
            m_monitor = g_network_monitor_get_default();
            if (!m_stopped)
                m_network_handler = g_signal_connect(m_monitor, "network-changed",
                                                     G_CALLBACK(&on_network_changed), this);
        }
        return m_monitor;
    }

    // Once the web view is being destroyed, nothing may start on it any more: no timer, no
    // network change (the monitor lives on), no signal the web view emits as it goes.
    void stop() {
        if (std::exchange(m_stopped, true))
            return;
        if (m_network_handler)
            g_signal_handler_disconnect(m_monitor, m_network_handler);
        remove_source(m_retry_timer);
        remove_source(m_overdue_timer);
        if (m_ping)
            g_cancellable_cancel(m_ping.get());
    }

    // In place of the engine's line of text, for the remote sites a window opens.
    bool show_load_failure(char const* uri, LoadFailure failure) {
        auto parts = uri_parts(uri);
        if (!parts || (parts->scheme != "http" && parts->scheme != "https"))
            return false;
        m_retry = retry_for(failure);
        std::chrono::seconds wait{};
        if (m_retry == Retry::AfterDelay)
            wait = m_retry_schedule.next();
        show(load_failure_page(m_pages, failure, parts->host, wait), uri);
        m_failed_uri = uri;
        monitor(); // from now on, a network change may load the address again
        remove_source(m_retry_timer);
        if (m_retry == Retry::AfterDelay)
            m_retry_timer = seconds_timeout(wait, &on_retry_due, this);
        return true;
    }

    // The page stands in for `uri` and has its address, so that reloading it loads `uri` again.
    void show(std::string const& html, char const* uri) {
        m_own_page_pending = true;
        expect_own_load(m_webview, uri);
        webkit_web_view_load_alternate_html(m_webview, html.c_str(), uri, uri);
    }

    void load_again(std::string const& uri) {
        m_own_page_pending = false;
        load(m_webview, uri);
    }

    // Loads again what the web view holds, in a new web process if the last one has ended.
    void reload() {
        m_own_page_pending = false;
        if (char const* uri = webkit_web_view_get_uri(m_webview))
            expect_own_load(m_webview, uri);
        webkit_web_view_reload(m_webview);
    }

    // The bar shows while the process has not answered for `hang_delay`, unless the user
    // chose to wait since it last said so.
    void update_bar() {
        bool const hung = m_engine_unresponsive || m_overdue;
        if (!hung)
            m_waiting = false;
        gtk_widget_set_visible(m_bar, hung && !m_waiting);
    }

    // A new web process starts with nothing unanswered.
    void forget_hang() {
        if (m_ping)
            g_cancellable_cancel(m_ping.get());
        m_ping.reset();
        remove_source(m_overdue_timer);
        m_overdue = m_engine_unresponsive = m_waiting = false;
        update_bar();
    }

    // The engine notices a stopped process only for some input (keys, the wheel) and loads,
    // never for a click: the shell asks the process a question of its own for every input,
    // and a question left unanswered for `hang_delay` counts as the process not answering.
    void ping() {
        if (!m_ping) {
            m_ping.reset(g_cancellable_new());
            webkit_web_view_can_execute_editing_command(m_webview, WEBKIT_EDITING_COMMAND_COPY,
                                                        m_ping.get(), &on_pong, this);
        }
        if (!m_overdue_timer)
            m_overdue_timer = seconds_timeout(hang_delay, &on_overdue, this);
    }

    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char const* uri, GError* error,
                                   gpointer data) {
        auto& self = *static_cast<Recovery*>(data);
        // A load that another one replaced, or one the engine handles itself (a download).
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
            error->domain == WEBKIT_POLICY_ERROR)
            return FALSE;
        auto failure = classify(error, g_network_monitor_get_network_available(self.monitor()));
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
        self.m_own_page_shown = std::exchange(self.m_own_page_pending, false);
        if (self.m_own_page_shown)
            return;
        // A page that is not the shell's own came in: there is nothing left to try again.
        self.m_failed_uri.reset();
        remove_source(self.m_retry_timer);
        self.m_retry_schedule.reset();
    }

    // The button of the shell's own page reloads it with the user's click: a reload the user
    // asked for, after which a crash is a first one again.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
        auto& self = *static_cast<Recovery*>(data);
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || !self.m_own_page_shown)
            return FALSE;
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD &&
            webkit_navigation_action_is_user_gesture(action))
            self.m_crashes.on_user_reload();
        return FALSE; // the navigation policy decides
    }

    static void on_terminated(WebKitWebView* webview, WebKitWebProcessTerminationReason reason,
                              gpointer data) {
        auto& self = *static_cast<Recovery*>(data);
        self.forget_hang();
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
            return;
        if (self.m_crashes.on_crash(CrashPolicy::Clock::now()) == AfterCrash::Reload) {
            self.reload();
            return;
        }
        char const* uri = webkit_web_view_get_uri(webview);
        self.m_failed_uri.reset();
        remove_source(self.m_retry_timer);
        self.show(crash_page(self.m_pages), uri ? uri : "about:blank");
    }

    static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
        auto& self = *static_cast<Recovery*>(data);
        if (available && self.m_failed_uri && self.m_retry == Retry::OnNetworkChange)
            self.load_again(*self.m_failed_uri);
    }

    static gboolean on_retry_due(gpointer data) {
        auto& self = *static_cast<Recovery*>(data);
        self.m_retry_timer = 0;
        if (self.m_failed_uri)
            self.load_again(*self.m_failed_uri);
        return G_SOURCE_REMOVE;
    }

    static void on_responsive_changed(WebKitWebView* webview, GParamSpec*, gpointer data) {
        auto& self = *static_cast<Recovery*>(data);
        self.m_engine_unresponsive = !webkit_web_view_get_is_web_process_responsive(webview);
        // The engine saying so anew asks the user again.
        if (self.m_engine_unresponsive)
            self.m_waiting = false;
        self.update_bar();
    }

    static gboolean on_input(GtkWidget*, GdkEvent*, gpointer data) {
        static_cast<Recovery*>(data)->ping();
        return FALSE; // the web view handles the input itself
    }

    // Holds while the question is outstanding: the web view, which it keeps alive, keeps this.
    static void on_pong(GObject* webview, GAsyncResult* result, gpointer data) {
        GError* raw = nullptr;
        webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(webview), result, &raw);
        GOwnedError error(raw);
        auto& self = *static_cast<Recovery*>(data);
        if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED) || self.m_stopped)
            return;
        self.m_ping.reset();
        remove_source(self.m_overdue_timer);
        self.m_overdue = false;
        self.update_bar();
    }

    static gboolean on_overdue(gpointer data) {
        auto& self = *static_cast<Recovery*>(data);
        self.m_overdue_timer = 0;
        if (self.m_ping) {
            self.m_overdue = true;
            // Input left unanswered again: the user is asked again.
            self.m_waiting = false;
            self.update_bar();
        }
        return G_SOURCE_REMOVE;
    }

    static void on_bar_response(GtkInfoBar*, int response, gpointer data) {
        auto& self = *static_cast<Recovery*>(data);
        if (response == wait_response) {
            self.m_waiting = true;
            self.update_bar();
        } else if (response == reload_response) {
            // A reload the user asked for: the hung process ends, and a crash after it is a
            // first one again.
            self.m_crashes.on_user_reload();
            webkit_web_view_terminate_web_process(self.m_webview);
            self.forget_hang();
            self.reload();
        }
    }

    static void on_destroy(GtkWidget* webview, gpointer data) {
        g_signal_handlers_disconnect_by_data(webview, data);
        static_cast<Recovery*>(data)->stop();
    }

    WebKitWebView* m_webview;
    RecoveryPages const& m_pages;
    GNetworkMonitor* m_monitor = nullptr; // the process's own, never released
    gulong m_network_handler = 0;
    GtkWidget* m_overlay; // owned by the window it is put in
    GtkWidget* m_bar;     // owned by the overlay
    bool m_stopped = false;

    CrashPolicy m_crashes;
    // The address the load-failure page stands in for, while it is shown, and how it is tried
    // again.
    std::optional<std::string> m_failed_uri;
    Retry m_retry = Retry::Never;
    RetrySchedule m_retry_schedule;
    guint m_retry_timer = 0;
    // The shell's own page has been asked for and has not come in yet; it is the one shown.
    bool m_own_page_pending = false;
    bool m_own_page_shown = false;

    // The question put to the web process for the latest input, while unanswered.
    GOwned<GCancellable> m_ping;
    guint m_overdue_timer = 0;
    bool m_overdue = false;
    bool m_engine_unresponsive = false;
    // The user chose to wait: the bar stays hidden until the process is found hung anew.
    bool m_waiting = false;
};

} // namespace

GtkWidget* watch_failures(WebKitWebView* webview, RecoveryPages const& pages) {
    auto recovery = std::make_unique<Recovery>(webview, pages);
    GtkWidget* widget = recovery->widget();
    g_object_set_data_full(
        G_OBJECT(webview), "shell-recovery", recovery.release(),
        [](gpointer data) { std::unique_ptr<Recovery>(static_cast<Recovery*>(data)); });
    return widget;
}

} // namespace shell::gtk
