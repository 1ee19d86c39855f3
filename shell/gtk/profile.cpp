#include "shell/gtk/profile.hpp"

#include "shell/gtk/cookie_store.hpp"
#include "shell/linux/user_dirs.hpp"

#include <glib/gstdio.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <expected>
#include <system_error>
#include <utility>

namespace shell::gtk {

namespace {

constexpr char const* cookie_store_name = "cookies.sqlite";
constexpr std::size_t cookie_check_stack_size = std::size_t{1} * 1024 * 1024;

void warn(std::string const& line) {
    std::fputs(("warning: " + line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

std::string quoted(std::filesystem::path const& path) { return "\"" + path.string() + "\""; }

std::string error_text(int error) { return std::generic_category().message(error); }

// A folder the web view can keep files in: one that the engine can name (it takes paths as
// UTF-8 through GLib's file-name encoding), that exists or can be made, and that takes a file.
std::expected<void, std::string> usable_folder(std::filesystem::path const& folder) {
    if (!GOwnedText(g_filename_to_utf8(folder.c_str(), -1, nullptr, nullptr, nullptr)))
        return std::unexpected("the path is not valid in the file-name encoding");
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
        return std::unexpected(error_text(errno));
    // Access rights alone do not tell: a read-only file system or root's rights would mislead.
    std::string probe = (folder / ".write-check-XXXXXX").string();
    int fd = g_mkstemp(probe.data());
    if (fd < 0)
        return std::unexpected(error_text(errno));
    close(fd);
    g_unlink(probe.c_str());
    return {};
}

// A folder of this run only, readable by the user alone, in the system's temporary folder.
std::expected<std::filesystem::path, std::string> temporary_folder(std::string const& name) {
    GOwnedError error;
    GOwnedText made(g_dir_make_tmp((name + "-XXXXXX").c_str(), out(error)));
    if (!made)
        return std::unexpected(error->message);
    return std::filesystem::path(made.get());
}

// Whether the engine may open the store: it is sound, or the damaged one has been moved away.
bool repair_cookie_store(std::filesystem::path const& store) {
    auto damage = database_damage(store);
    if (!damage)
        return true;
    auto moved = set_aside(store, std::chrono::system_clock::now());
    if (moved)
        warn("the cookie store " + quoted(store) + " is not a database (" + *damage +
             "); moved it to " + quoted(*moved) + " and started a fresh one");
    else
        warn("the cookie store " + quoted(store) + " is not a database (" + *damage + ") and " +
             moved.error() + "; cookies will not be kept after this run");
    return moved.has_value();
}

} // namespace

Profile::Profile(std::string const& identifier) {
    auto dirs = platform::user_dirs(platform::process_user_dirs_source());
    if (!dirs.data || !dirs.cache) {
        warn("no folder for the web-view profile (neither an absolute XDG_DATA_HOME and "
             "XDG_CACHE_HOME nor a home folder); nothing will be kept after this run");
        return;
    }
    ProfileFolders folders{*dirs.data / identifier, *dirs.cache / identifier};

    // Folder by folder: a cache that cannot be written costs the cache only, and the other way
    // round, so that a user stays signed in whenever the data folder can be written.
    struct Part {
        std::filesystem::path* folder;
        char const* role;
        char const* lost;
        bool usable;
    };
    Part parts[] = {
        {&folders.data, "data", "cookies and site data", true},
        {&folders.cache, "cache", "the cache", true},
    };
    for (auto& part : parts) {
        if (auto usable = usable_folder(*part.folder); !usable) {
            part.usable = false;
            warn("cannot write the web-view " + std::string(part.role) + " folder " +
                 quoted(*part.folder) + " (" + usable.error() + "); " + part.lost +
                 " will not be kept after this run");
        }
    }
    bool const data_kept = parts[0].usable;
    if (!data_kept && !parts[1].usable)
        return;
    // The engine puts a folder of its own choosing in place of one it is not given.
    for (auto& part : parts) {
        if (part.usable)
            continue;
        auto made = temporary_folder(identifier + "-" + part.role);
        if (!made) {
            warn("cannot make a temporary folder for the web view's " + std::string(part.role) +
                 " (" + made.error() + "); nothing will be kept after this run");
            remove_temporary_folders();
            return;
        }
        *part.folder = *made;
        m_temporary.push_back(std::move(*made));
    }
    m_folders = std::move(folders);
    if (!data_kept)
        return;

    auto store = m_folders->data / cookie_store_name;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(store, error))) {
        m_cookie_store = std::move(store); // the engine starts a fresh one: nothing to check
        return;
    }
    // The check reads the whole store, so it runs beside the window's creation rather than
    // before it. SQLite reads the environment as it starts: it starts here, so that the check's
    // thread reads none while the main thread may be changing it.
    sqlite3_initialize();
    auto check = support::spawn(
        support::ThreadOptions{.name = "cookie-check", .stack_size = cookie_check_stack_size},
        [store] { return repair_cookie_store(store) ? std::optional(store) : std::nullopt; });
    if (check)
        m_cookie_check.emplace(std::move(*check));
    else if (repair_cookie_store(store))
        m_cookie_store = std::move(store);
}

Profile::~Profile() {
    take_cookie_store();
    remove_temporary_folders();
}

std::optional<std::filesystem::path> Profile::take_cookie_store() {
    if (m_cookie_check) {
        auto checked = std::move(*m_cookie_check).join();
        m_cookie_check.reset();
        if (checked)
            m_cookie_store = std::move(*checked);
    }
    return std::exchange(m_cookie_store, std::nullopt);
}

void Profile::remove_temporary_folders() noexcept {
    for (auto const& folder : m_temporary) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    m_temporary.clear();
}

GOwned<WebKitWebContext> create_profile_context(std::optional<ProfileFolders> const& folders) {
    if (!folders)
        return GOwned<WebKitWebContext>(webkit_web_context_new_ephemeral());
    GOwned<WebKitWebsiteDataManager> manager(
        webkit_website_data_manager_new("base-data-directory", folders->data.c_str(),
                                        "base-cache-directory", folders->cache.c_str(), nullptr));
    return GOwned<WebKitWebContext>(
        webkit_web_context_new_with_website_data_manager(manager.get()));
}

void open_cookie_store(WebKitWebContext* context, Profile& profile) {
    if (auto store = profile.take_cookie_store())
        webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context),
                                                     store->c_str(),
                                                     WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

} // namespace shell::gtk
