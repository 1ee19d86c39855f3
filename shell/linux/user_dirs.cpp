/*
 * Derives the user's data and cache folders from a source of values, so the rule runs the same on
 * the process's environment or on given values. The password database is asked lazily, at most
 * once, and only when an XDG value is missing or relative and HOME is unusable.
 */
#include "shell/linux/user_dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace shell::platform {

namespace {

// Only values starting with '/' count; e.g. "share" or an empty value gives nothing.
std::optional<std::filesystem::path> absolute(std::optional<std::string> const& value) {
    if (!value || !value->starts_with('/'))
        return std::nullopt;
    return std::filesystem::path(*value);
}

std::optional<std::string> variable(char const* name) {
    char const* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> password_database_home() {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // Starts at the size sysconf suggests, or 16384 when it gives none, and doubles on ERANGE
    // until 1 MiB; past that, on any other error or when there is no entry, no home is returned.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (true) {
        int error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found || !found->pw_dir)
            return std::nullopt;
        return std::string(found->pw_dir);
    }
}

} // namespace

UserDirs user_dirs(UserDirsSource const& source) {
    std::optional<std::filesystem::path> home = absolute(source.home);
    // home_asked is true once home is known or the database has been asked; the lambda shares both
    // by reference, so the cache folder reuses the data folder's lookup.
    bool home_asked = home.has_value();
    auto under_home = [&](char const* relative) -> std::optional<std::filesystem::path> {
        if (!home_asked) {
            home_asked = true;
            if (source.account_home)
                home = absolute(source.account_home());
        }
        if (!home)
            return std::nullopt;
        return *home / relative;
    };
    UserDirs dirs;
    dirs.data = absolute(source.xdg_data_home);
    if (!dirs.data)
        dirs.data = under_home(".local/share");
    dirs.cache = absolute(source.xdg_cache_home);
    if (!dirs.cache)
        dirs.cache = under_home(".cache");
    return dirs;
}

UserDirsSource process_user_dirs_source() {
    return UserDirsSource{
        .xdg_data_home = variable("XDG_DATA_HOME"),
        .xdg_cache_home = variable("XDG_CACHE_HOME"),
        .home = variable("HOME"),
        .account_home = &password_database_home,
    };
}

} // namespace shell::platform
