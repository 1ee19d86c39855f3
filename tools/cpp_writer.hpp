#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tools {

/// `bytes` as C++ initialiser lines: fixed-width hex, a dozen per line, each line indented.
std::string hex_lines(std::span<std::uint8_t const> bytes);

/// `text` as a C++ string literal, every byte outside printable ASCII escaped.
std::string string_literal(std::string_view text);

/// Writes `content` to `path`; false (with a message on stderr) when that fails.
bool write_file(std::filesystem::path const& path, std::string_view content);

} // namespace tools
