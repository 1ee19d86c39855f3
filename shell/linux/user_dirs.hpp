#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace shell::platform {

/// What the user's data and cache folders are derived from, each as the process found it.
struct UserDirsSource {
    std::optional<std::string> xdg_data_home;
    std::optional<std::string> xdg_cache_home;
    std::optional<std::string> home;
    /// The home folder the password database gives the user; asked only when needed.
    std::function<std::optional<std::string>()> account_home;
};

/// The user's data and cache folders; absent when none can be found.
struct UserDirs {
    std::optional<std::filesystem::path> data;
    std::optional<std::filesystem::path> cache;
};

/// The folders by the XDG base-directory rule: an absolute XDG_DATA_HOME / XDG_CACHE_HOME, else
/// ~/.local/share and ~/.cache. Relative values never count, so nothing depends on the working
/// directory; a missing or relative HOME gives way to the password database's home.
UserDirs user_dirs(UserDirsSource const& source);

/// The source as this process has it: its environment and the password database.
UserDirsSource process_user_dirs_source();

} // namespace shell::platform
