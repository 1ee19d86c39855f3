// Runs the program's start-up routine over other context inputs, so that tests can open the
// local origin in the real window or make one of the context builder's steps fail. With
// --titles it prints "TITLE <title>" on its error stream for each title the page takes, and
// "BAR shown\t<label>=<x>,<y>..." (the centre in the window of each of its buttons, tab before
// each) and "BAR hidden" as the bar over the page comes and goes.
//   harness [--window-url=U] [--dev-url=U] [--version=V] [--window-pattern=P] [--allocate=N]
//           [--report-asset-table-thread] [--titles]
// --report-asset-table-thread writes, when the start-up routine fills the asset table, the name
// of the thread that does it.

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

void on_title(WebKitWebView* webview, GParamSpec*, gpointer) {
    char const* title = webkit_web_view_get_title(webview);
    std::fprintf(stderr, "TITLE %s\n", title ? title : "");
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

// Runs in the start-up routine's event loop until the window's web view exists.
gboolean watch_titles(gpointer) {
    bool watching = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (auto* webview = tolvane::test::web_view_of(GTK_WIDGET(w->data))) {
            g_signal_connect(webview, "notify::title", G_CALLBACK(&on_title), nullptr);
            watch_bar(webview);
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
        if (arg == "--titles") {
            g_timeout_add(10, &watch_titles, nullptr);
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
    return support::run_main([&] { tolvane::run(inputs, fill_asset_table); });
}
