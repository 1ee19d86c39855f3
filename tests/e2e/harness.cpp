// Runs the program's start-up routine over other context inputs, so that tests can open the
// local origin in the real window or make one of the context builder's steps fail. With
// --titles it prints "TITLE <title>" on its error stream for each title the page takes, and
// "BAR shown\t<label>=<x>,<y>..." (the centre in the window of each of its buttons, tab before
// each) and "BAR hidden" as the bar over the page comes and goes.
//   harness [--window-url=U] [--dev-url=U] [--version=V] [--window-pattern=P] [--allocate=N]
//           [--report-asset-table-thread] [--titles] [--loads] [--downloads]
//           [--grant-permissions]
// --report-asset-table-thread writes, when the start-up routine fills the asset table, the name
// of the thread that does it.
// --loads prints "LOAD failed <address> <error domain> <error code>" for each failed load of the
// top frame that the program leaves to the engine (it shows pages of its own for others).
// --downloads prints "DOWNLOAD <event> <address>[ <detail>]" for each download's start, failure
// (with the error) and end (with the file written).
// --grant-permissions grants every permission request that reaches the harness, printing
// "PERMISSION granted <kind>": it stands in for an engine whose default is to grant, and sees
// only the requests the program has left unanswered.

#include "src/lib.hpp"
#include "support/panic.hpp"
#include "tests/common/web_view.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

tolvane::EmbeddedAssets report_asset_table_thread() {
    std::string line = "asset table filled on thread '";
    line += support::current_thread_name();
    line += "'\n";
    std::fputs(line.c_str(), stderr);
    return tolvane::embedded_assets();
}

void print(std::string const& line) {
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

void on_bar_allocated(GtkWidget* bar, GdkRectangle*, gpointer) {
    if (!gtk_widget_get_mapped(bar))
        return;
    std::string line = "BAR shown";
    GList* buttons =
        gtk_container_get_children(GTK_CONTAINER(gtk_info_bar_get_action_area(GTK_INFO_BAR(bar))));
    for (GList* b = buttons; b; b = b->next) {
        auto* button = GTK_WIDGET(b->data);
        int x = 0, y = 0;
        gtk_widget_translate_coordinates(button, gtk_widget_get_toplevel(bar),
                                         gtk_widget_get_allocated_width(button) / 2,
                                         gtk_widget_get_allocated_height(button) / 2, &x, &y);
        line += "\t" + std::string(gtk_button_get_label(GTK_BUTTON(button))) + "=" +
                std::to_string(x) + "," + std::to_string(y);
    }
    g_list_free(buttons);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void on_bar_unmapped(GtkWidget*, gpointer) {
    std::fputs("BAR hidden\n", stderr);
    std::fflush(stderr);
}

void watch_bar(WebKitWebView* webview) {
    GtkWidget* holder = gtk_widget_get_parent(GTK_WIDGET(webview));
    if (!GTK_IS_CONTAINER(holder))
        return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(holder));
    for (GList* c = children; c; c = c->next)
        if (GTK_IS_INFO_BAR(c->data)) {
            g_signal_connect(c->data, "size-allocate", G_CALLBACK(&on_bar_allocated), nullptr);
            g_signal_connect(c->data, "unmap", G_CALLBACK(&on_bar_unmapped), nullptr);
        }
    g_list_free(children);
}

void on_title(WebKitWebView* webview, GParamSpec*, gpointer) {
    char const* title = webkit_web_view_get_title(webview);
    print(std::string("TITLE ") + (title ? title : ""));
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char const* uri, GError* error, gpointer) {
    print(std::string("LOAD failed ") + (uri ? uri : "") + " " + g_quark_to_string(error->domain) +
          " " + std::to_string(error->code));
    return FALSE;
}

std::string address_of(WebKitDownload* download) {
    char const* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    return uri ? uri : "";
}

void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
    print("DOWNLOAD failed " + address_of(download) + " " + error->message);
}

void on_download_finished(WebKitDownload* download, gpointer) {
    char const* destination = webkit_download_get_destination(download);
    print("DOWNLOAD finished " + address_of(download) + " " + (destination ? destination : ""));
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    print("DOWNLOAD started " + address_of(download));
    g_signal_connect(download, "failed", G_CALLBACK(&on_download_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(&on_download_finished), nullptr);
}

gboolean grant_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    print(std::string("PERMISSION granted ") + G_OBJECT_TYPE_NAME(request));
    webkit_permission_request_allow(request);
    return TRUE;
}

bool watch_titles = false;
bool watch_loads = false;
bool watch_downloads = false;
bool grant_permissions = false;

// Runs in the start-up routine's event loop until the window's web view exists.
gboolean watch_web_view(gpointer) {
    bool watching = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (auto* webview = tolvane::test::web_view_of(GTK_WIDGET(w->data))) {
            if (watch_titles) {
                g_signal_connect(webview, "notify::title", G_CALLBACK(&on_title), nullptr);
                watch_bar(webview);
            }
            if (watch_loads)
                g_signal_connect(webview, "load-failed", G_CALLBACK(&on_load_failed), nullptr);
            if (watch_downloads)
                g_signal_connect(webkit_web_view_get_context(webview), "download-started",
                                 G_CALLBACK(&on_download_started), nullptr);
            if (grant_permissions)
                g_signal_connect(webview, "permission-request", G_CALLBACK(&grant_permission),
                                 nullptr);
            watching = true;
        }
    g_list_free(windows);
    return watching ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char** argv) {
    auto inputs = tolvane::shipped_inputs();
    tolvane::EmbeddedAssets (*fill_asset_table)() = &tolvane::embedded_assets;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg(argv[i]);
        auto take = [&](std::string_view flag, std::string_view& into) {
            if (!arg.starts_with(flag))
                return false;
            into = arg.substr(flag.size());
            return true;
        };
        if (arg == "--titles" || arg == "--loads" || arg == "--downloads" ||
            arg == "--grant-permissions") {
            (arg == "--titles"      ? watch_titles
             : arg == "--loads"     ? watch_loads
             : arg == "--downloads" ? watch_downloads
                                    : grant_permissions) = true;
            continue;
        }
        std::string_view allocate;
        if (take("--window-url=", inputs.window_url) || take("--dev-url=", inputs.dev_url) ||
            take("--version=", inputs.version) || take("--window-pattern=", inputs.window_pattern))
            continue;
        if (arg == "--report-asset-table-thread") {
            fill_asset_table = &report_asset_table_thread;
            continue;
        }
        if (take("--allocate=", allocate)) {
            // The size is only known at run time, so the allocation really reaches operator new.
            auto* block = new char[std::strtoull(allocate.data(), nullptr, 10)];
            block[0] = 1;
            delete[] block;
        }
    }
    if (watch_titles || watch_loads || watch_downloads || grant_permissions)
        g_timeout_add(10, &watch_web_view, nullptr);
    return support::run_main([&] { tolvane::run(inputs, fill_asset_table); });
}
