#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace shell::gtk {

/// Why the entry at `path` cannot serve as an SQLite database: damage SQLite finds, a link that
/// leads nowhere, no regular file, a file the user's rights do not open. Nothing when it can
/// serve, when there is no entry, or when the obstacle may pass (a lock, a shortage), since a
/// damaged store is set aside.
std::optional<std::string> database_damage(std::filesystem::path const& path);

/// Moves a damaged store, and SQLite's journal files beside it, to `<name>.damaged-<UTC time>`,
/// where the user can still find it; a fresh store then starts at `path`. Returns the new name.
std::expected<std::filesystem::path, std::string>
set_aside(std::filesystem::path const& path, std::chrono::system_clock::time_point now);

} // namespace shell::gtk
