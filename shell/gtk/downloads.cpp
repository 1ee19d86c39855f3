#include "shell/gtk/downloads.hpp"

#include "shell/download.hpp"
#include "shell/glib.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace shell::gtk {

namespace {

char const* address_of(WebKitURIRequest* request) {
    char const* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

// The downloads of one web context. The engine would write every file, from any page and
// without a click, to the download folder on its own; here each one waits for the user's
// choice in a save dialog, and a download that starts while a dialog is open is refused, so
// that a page cannot pile dialogs up.
class Downloads {
public:
    explicit Downloads(WebKitWebContext* context) {
        g_signal_connect(context, "download-started", G_CALLBACK(&on_started), this);
    }
    Downloads(Downloads const&) = delete;
    Downloads& operator=(Downloads const&) = delete;
    ~Downloads() { close_dialog(); }

private:
    static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
        if (!may_download(address_of(webkit_download_get_request(download)))) {
            webkit_download_cancel(download);
            return;
        }
        g_signal_connect(download, "decide-destination", G_CALLBACK(&on_decide_destination), self);
        g_signal_connect(download, "failed", G_CALLBACK(&on_failed), self);
    }

    static gboolean on_decide_destination(WebKitDownload* download, char const* suggested,
                                          gpointer data) {
        auto& self = *static_cast<Downloads*>(data);
        // The response may come from another address than the request, after redirects.
        WebKitURIResponse* response = webkit_download_get_response(download);
        char const* from = response ? webkit_uri_response_get_uri(response) : nullptr;
        if (self.m_dialog || !may_download(from ? from : ""))
            webkit_download_cancel(download);
        else
            self.ask_where(download, suggested ? suggested : "");
        // Handled either way: the engine waits for the destination or has been told to stop.
        return TRUE;
    }

    static void on_failed(WebKitDownload* download, GError*, gpointer data) {
        auto& self = *static_cast<Downloads*>(data);
        // Gone before the user chose (the connection ended): nothing is left to save.
        if (self.m_download.get() == download)
            self.close_dialog();
    }

    void ask_where(WebKitDownload* download, std::string const& suggested) {
        WebKitWebView* webview = webkit_download_get_web_view(download);
        GtkWidget* toplevel = webview ? gtk_widget_get_toplevel(GTK_WIDGET(webview)) : nullptr;
        GtkWindow* parent = toplevel && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
        // The dialog's title and buttons are the toolkit's own, in the user's language.
        m_dialog.reset(gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE,
                                                   nullptr, nullptr));
        m_download.reset(WEBKIT_DOWNLOAD(g_object_ref(download)));
        auto* chooser = GTK_FILE_CHOOSER(m_dialog.get());
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(m_dialog.get()), TRUE);
        if (char const* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
            folder && g_file_test(folder, G_FILE_TEST_IS_DIR))
            gtk_file_chooser_set_current_folder(chooser, folder);
        if (auto name = proposed_file_name(suggested); !name.empty())
            gtk_file_chooser_set_current_name(chooser, name.c_str());
        g_signal_connect(m_dialog.get(), "response", G_CALLBACK(&on_response), this);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(m_dialog.get()));
    }

    static void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
        auto& self = *static_cast<Downloads*>(data);
        GOwned<WebKitDownload> download = std::move(self.m_download);
        GOwnedText destination(response == GTK_RESPONSE_ACCEPT
                                   ? gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog))
                                   : nullptr);
        self.close_dialog();
        if (!download)
            return;
        if (!destination) {
            webkit_download_cancel(download.get());
            return;
        }
        // The dialog has asked the user before accepting a file that exists: replacing it is
        // the user's choice. Otherwise the engine refuses to write over a file that has
        // appeared since.
        GOwned<GFile> file(g_file_new_for_uri(destination.get()));
        webkit_download_set_allow_overwrite(download.get(),
                                            g_file_query_exists(file.get(), nullptr));
        webkit_download_set_destination(download.get(), destination.get());
    }

    void close_dialog() {
        if (m_dialog) {
            g_signal_handlers_disconnect_by_data(m_dialog.get(), this);
            gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(m_dialog.get()));
        }
        m_dialog.reset();
        m_download.reset();
    }

    GOwned<GtkFileChooserNative> m_dialog;
    // The download the open dialog is for.
    GOwned<WebKitDownload> m_download;
};

} // namespace

void save_downloads_where_the_user_chooses(WebKitWebContext* context) {
    auto downloads = std::make_unique<Downloads>(context);
    g_object_set_data_full(
        G_OBJECT(context), "shell-downloads", downloads.release(),
        [](gpointer data) { std::unique_ptr<Downloads>(static_cast<Downloads*>(data)); });
}

} // namespace shell::gtk
