// The engine's floor for the start-up benchmark: a bare GTK 3 + WebKitGTK window that opens one
// address at the program's window size, centred, and does nothing else. Like the program, it
// asks for the map before it starts the load.
//   bare_window <address> [--report-map]
// --report-map prints "MAPPED <CLOCK_MONOTONIC ns>" on standard output when the window is mapped,
// so the benchmark can tell what its own watching costs.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

gboolean on_map_event(GtkWidget*, GdkEvent*, gpointer) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("MAPPED %lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
    std::fflush(stdout);
    return FALSE;
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 2) {
        std::fputs("usage: bare_window <address> [--report-map]\n", stderr);
        return 2;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    if (argc > 2 && std::strcmp(argv[2], "--report-map") == 0)
        g_signal_connect(window, "map-event", G_CALLBACK(&on_map_event), nullptr);
    GtkWidget* webview = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), webview);
    g_signal_connect(window, "destroy", G_CALLBACK(&gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gdk_display_flush(gtk_widget_get_display(window));
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(webview), argv[1]);
    gtk_main();
    return 0;
}
