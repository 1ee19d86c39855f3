#pragma once

#include <string>
#include <string_view>

// What the shell lets a download be: saved only where the user chooses, under a name proposed
// from the engine's suggestion, and only from where a page's data may come.
namespace shell {

/// The file name to propose for a download the engine suggests `suggested` for: one plain name
/// in the folder the user picks. Path separators become "_"; control and bidirectional-control
/// characters go, and so do leading dots and spaces (no hidden file, no "." or "..") and
/// trailing spaces; bytes that are not UTF-8 become U+FFFD. Empty when nothing is left.
std::string proposed_file_name(std::string_view suggested);

/// Whether a download from `address` may be saved: from the web (http, https) or from data a
/// page holds (`data:`, `blob:`), never from the local scheme, a file or anything else.
bool may_download(std::string_view address);

} // namespace shell
