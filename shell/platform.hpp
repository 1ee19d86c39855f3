#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What the portable shell asks of the operating system. Each system has one file that defines
// these (shell/linux/platform.cpp here).
namespace shell::platform {

/// The process's command-line arguments, as the system recorded them.
std::vector<std::string> command_line();

/// The folder of the running executable, if the system can tell.
std::optional<std::filesystem::path> executable_dir();

/// Sets the process environment variable `name` to `value`, or says why it cannot.
std::expected<void, std::string> set_environment(std::string const& name, std::string const& value);

/// Fills `bytes` from the system's random source; a failing source is a panic.
void random_bytes(std::span<std::uint8_t> bytes);

} // namespace shell::platform
