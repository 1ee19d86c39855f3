#include "shell/gtk/profile.hpp"

#include "shell/gtk/cookie_store.hpp"
#include "shell/linux/user_dirs.hpp"

#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <expected>
#include <optional>

namespace shell::gtk {

namespace {

constexpr char const* cookie_store_name = "cookies.sqlite";

void warn(std::string const& line) {
    std::fputs(("warning: " + line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

std::string quoted(std::filesystem::path const& path) { return "\"" + path.string() + "\""; }

// A folder the web view can keep files in: one that the engine can name (it takes paths as
// UTF-8 through GLib's file-name encoding), that exists or can be made, and that takes a file.
std::expected<void, std::string> usable_folder(std::filesystem::path const& folder) {
    if (!GOwnedText(g_filename_to_utf8(folder.c_str(), -1, nullptr, nullptr, nullptr)))
        return std::unexpected("the path is not valid in the file-name encoding");
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
        return std::unexpected(std::strerror(errno));
    // Access rights alone do not tell: a read-only file system or root's rights would mislead.
    std::string probe = (folder / ".write-check-XXXXXX").string();
    int fd = g_mkstemp(probe.data());
    if (fd < 0)
        return std::unexpected(std::strerror(errno));
    close(fd);
    g_unlink(probe.c_str());
    return {};
}

struct ProfileFolders {
    std::filesystem::path data;
    std::filesystem::path cache;
};

std::optional<ProfileFolders> profile_folders(std::string const& identifier) {
    auto dirs = platform::user_dirs(platform::process_user_dirs_source());
    if (!dirs.data || !dirs.cache) {
        warn("no folder for the web-view profile (neither an absolute XDG_DATA_HOME and "
             "XDG_CACHE_HOME nor a home folder); nothing will be kept after this run");
        return std::nullopt;
    }
    ProfileFolders folders{*dirs.data / identifier, *dirs.cache / identifier};
    for (auto const* folder : {&folders.data, &folders.cache}) {
        if (auto usable = usable_folder(*folder); !usable) {
            warn("cannot write the web-view profile folder " + quoted(*folder) + " (" +
                 usable.error() + "); nothing will be kept after this run");
            return std::nullopt;
        }
    }
    return folders;
}

void repair_cookie_store(std::filesystem::path const& store) {
    auto damage = database_damage(store);
    if (!damage)
        return;
    auto moved = set_aside(store, std::chrono::system_clock::now());
    if (moved)
        warn("the cookie store " + quoted(store) + " is not a database (" + *damage +
             "); moved it to " + quoted(*moved) + " and started a fresh one");
    else
        warn("the cookie store " + quoted(store) + " is not a database (" + *damage + ") and " +
             moved.error() + "; cookies will not be kept after this run");
}

} // namespace

GOwned<WebKitWebContext> create_profile_context(std::string const& identifier) {
    auto folders = profile_folders(identifier);
    if (!folders)
        return GOwned<WebKitWebContext>(webkit_web_context_new_ephemeral());

    auto const cookies = folders->data / cookie_store_name;
    repair_cookie_store(cookies);
    GOwned<WebKitWebsiteDataManager> manager(
        webkit_website_data_manager_new("base-data-directory", folders->data.c_str(),
                                        "base-cache-directory", folders->cache.c_str(), nullptr));
    GOwned<WebKitWebContext> context(
        webkit_web_context_new_with_website_data_manager(manager.get()));
    webkit_cookie_manager_set_persistent_storage(
        webkit_web_context_get_cookie_manager(context.get()), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    return context;
}

} // namespace shell::gtk
