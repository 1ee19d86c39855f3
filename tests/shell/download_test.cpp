/*
 * Checks how the shell prepares a file the web engine wants to download: first the plain file name
 * proposed from the engine's suggestion, then which addresses a download may come from at all.
 * Both are table-driven, one row per case, with the row's name traced on failure.
 */
#include "shell/download.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Path separators become underscores and leading dots are then dropped: "../../.bashrc" becomes
// ".._.._.bashrc", then "_.._.bashrc". Outer spaces are trimmed and control and direction
// characters removed, while a NUL and a byte that is not UTF-8 are replaced with the same
// three-byte sequence rather than dropped.
TEST(Download, proposes_one_plain_name_from_the_engines_suggestion) {
    struct Row {
        char const* name;
        std::string suggested;
        std::string proposed;
    };
    Row const rows[] = {
        {"a plain name", "report.pdf", "report.pdf"},
        {"spaces and letters of any script kept", "Relevé de mars 2024 — été.pdf",
         "Relevé de mars 2024 — été.pdf"},
        {"a path climbing out", "../../.bashrc", "_.._.bashrc"},
        {"a path from the root", "/etc/passwd", "_etc_passwd"},
        {"backslashes", "..\\..\\x.exe", "_.._x.exe"},
        {"a hidden file", ".profile", "profile"},
        {"only dots", "..", ""},
        {"leading and trailing spaces", "  a.txt  ", "a.txt"},
        {"line breaks and tabs", "a\r\nb\tc.txt", "abc.txt"},
        {"a NUL", std::string("a\0b.txt", 7),
         "a\xEF\xBF\xBD"
         "b.txt"},
        {"DEL and a C1 control",
         "a\x7F"
         "b\xC2\x85"
         "c",
         "abc"},
        {"a right-to-left override hiding the extension",
         "invoice\xE2\x80\xAE"
         "fdp.exe",
         "invoicefdp.exe"},
        {"isolates and marks", "\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8F.txt", "x.txt"},
        {"bytes that are not UTF-8", "a\xFF.txt", "a\xEF\xBF\xBD.txt"},
        {"nothing", "", ""},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(shell::proposed_file_name(row.suggested), row.proposed);
    }
}

// http, https, data and blob addresses are allowed, with the scheme read without regard to case.
// The shell's own app scheme, file, ftp, about, text without a scheme and the empty string are all
// refused.
TEST(Download, is_saved_only_from_the_web_or_a_pages_own_data) {
    struct Row {
        char const* address;
        bool allowed;
    };
    Row const rows[] = {
        {"https://tolvane.com/report.pdf", true},
        {"http://127.0.0.1:8080/file", true},
        {"HTTPS://tolvane.com/x", true},
        {"data:text/plain,hello", true},
        {"blob:https://tolvane.com/4f1e0c2a", true},
        {"app://localhost/index.html", false},
        {"APP://localhost/", false},
        {"file:///etc/passwd", false},
        {"ftp://example.org/file", false},
        {"about:blank", false},
        {"no scheme at all", false},
        {"", false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(shell::may_download(row.address), row.allowed);
    }
}

} // namespace
