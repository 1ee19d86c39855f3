#pragma once

#include "shell/glib.hpp"
#include "support/thread.hpp"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace shell::gtk {

/// The folders the web context writes to in this run: the user's data and cache folders under
/// the application's identifier, or a private temporary folder in place of one that cannot be
/// written.
struct ProfileFolders {
    std::filesystem::path data;
    std::filesystem::path cache;
};

/// The application's persistent profile (cookies, storage, cache), prepared for this run: its
/// folders are created and checked, each one that cannot be written is said in one line on the
/// error stream, and the cookie store is checked on a thread of its own, where one that is no
/// database is set aside.
class Profile {
public:
    explicit Profile(std::string const& identifier);
    Profile(Profile const&) = delete;
    Profile& operator=(Profile const&) = delete;
    ~Profile();

    /// Absent when neither user folder can be written: the profile is then kept in memory.
    std::optional<ProfileFolders> const& folders() const noexcept { return m_folders; }
    /// Waits for the cookie store's check and repair, then hands out once the store the engine
    /// may open, if there is one.
    std::optional<std::filesystem::path> take_cookie_store();
    /// Removes the temporary folders of this run.
    void remove_temporary_folders() noexcept;

private:
    std::optional<ProfileFolders> m_folders;
    std::vector<std::filesystem::path> m_temporary;
    // Gives the store once it may be opened.
    std::optional<support::JoinHandle<std::optional<std::filesystem::path>>> m_cookie_check;
    std::optional<std::filesystem::path> m_cookie_store;
};

/// The web context over the profile's folders; without folders, one that keeps it in memory.
GOwned<WebKitWebContext> create_profile_context(std::optional<ProfileFolders> const& folders);

/// Hands the engine the profile's cookie store once its check is done, so that the engine never
/// opens the store while it is checked or moved. Called before the first load.
void open_cookie_store(WebKitWebContext* context, Profile& profile);

} // namespace shell::gtk
