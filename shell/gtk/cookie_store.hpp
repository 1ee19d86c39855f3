#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace shell::gtk {

/// Why the file at `path` cannot be opened as an SQLite database; nothing when it can, when
/// there is no file, or when it is only busy or unreadable (a damaged store is set aside, so
/// only what SQLite itself calls damaged counts).
std::optional<std::string> database_damage(std::filesystem::path const& path);

/// Moves a damaged store, and SQLite's journal files beside it, to `<name>.damaged-<UTC time>`,
/// where the user can still find it; a fresh store then starts at `path`. Returns the new name.
std::expected<std::filesystem::path, std::string>
set_aside(std::filesystem::path const& path, std::chrono::system_clock::time_point now);

} // namespace shell::gtk
