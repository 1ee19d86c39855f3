// Runs the program's start-up routine over other context inputs, so that tests can open the
// local origin in the real window or make one of the context builder's steps fail. With
// --titles it prints "TITLE <title>" on its error stream for each title the page takes.
//   harness [--window-url=U] [--dev-url=U] [--version=V] [--window-pattern=P] [--allocate=N]
//           [--report-asset-table-thread] [--titles]
// --report-asset-table-thread writes, when the start-up routine fills the asset table, the name
// of the thread that does it.

#include "src/lib.hpp"
#include "support/panic.hpp"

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

// Runs in the start-up routine's event loop until the window's web view exists.
gboolean watch_titles(gpointer) {
    bool watching = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(w->data));
            child && WEBKIT_IS_WEB_VIEW(child)) {
            g_signal_connect(child, "notify::title", G_CALLBACK(&on_title), nullptr);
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
