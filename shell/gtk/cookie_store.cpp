#include "shell/gtk/cookie_store.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>
#include <system_error>

namespace shell::gtk {

namespace {

// The files SQLite keeps next to a database. They belong to the old store: left beside a fresh
// one, a journal or write-ahead log would be played back into it.
constexpr std::array<std::string_view, 3> companions{"-journal", "-wal", "-shm"};

struct CloseDatabase {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};

bool is_damage(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A file the user's rights do not open stays so on every start, unlike a shortage of memory or
// file descriptors, which the next start may not have.
bool lasting_refusal(int error) { return error == EACCES || error == EPERM; }

std::string error_text(int error) { return std::generic_category().message(error); }

// Worked out from the calendar alone: the C library's time functions may read the time zone from
// the environment, which the main thread can change meanwhile.
std::string utc_stamp(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    auto const seconds = floor<std::chrono::seconds>(now);
    auto const day = floor<days>(seconds);
    year_month_day const date{day};
    hh_mm_ss const time{seconds - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::filesystem::path with_suffix(std::filesystem::path const& path, std::string_view suffix) {
    auto named = path;
    named += suffix;
    return named;
}

} // namespace

std::optional<std::string> database_damage(std::filesystem::path const& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    // The engine would follow a link that leads nowhere and keep its cookies in memory only.
    if (stat(path.c_str(), &info) != 0)
        return "a symbolic link that leads nowhere (" + error_text(errno) + ")";
    // SQLite would block on a FIFO and fail on a folder: only a regular file can be a store.
    if (!S_ISREG(info.st_mode))
        return std::string(S_ISDIR(info.st_mode) ? "a folder" : "not a regular file");

    sqlite3* raw = nullptr;
    // Read-write without creating, so that SQLite can roll back a journal a crash left behind
    // before it judges the file.
    int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, CloseDatabase> db(raw);
    if (opened != SQLITE_OK) {
        if (is_damage(opened))
            return std::string(sqlite3_errstr(opened));
        if ((opened & 0xff) == SQLITE_CANTOPEN && db &&
            lasting_refusal(sqlite3_system_errno(db.get())))
            return "cannot be opened (" + error_text(sqlite3_system_errno(db.get())) + ")";
        return std::nullopt;
    }
    sqlite3_extended_result_codes(db.get(), 1);

    // The quick check reads every page of every table and index: a file cut short anywhere,
    // page boundaries included, fails it, where a look at the header would not.
    sqlite3_stmt* raw_statement = nullptr;
    int code = sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &raw_statement, nullptr);
    std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(raw_statement);
    if (code != SQLITE_OK)
        return is_damage(code) ? std::optional<std::string>(sqlite3_errmsg(db.get()))
                               : std::nullopt;
    code = sqlite3_step(statement.get());
    if (code == SQLITE_ROW) {
        auto const* first = reinterpret_cast<char const*>(sqlite3_column_text(statement.get(), 0));
        if (first && std::string_view(first) == "ok")
            return std::nullopt;
        return std::string(first ? first : "the integrity check failed");
    }
    return is_damage(code) ? std::optional<std::string>(sqlite3_errmsg(db.get())) : std::nullopt;
}

std::expected<std::filesystem::path, std::string>
set_aside(std::filesystem::path const& path, std::chrono::system_clock::time_point now) {
    auto const stamp = ".damaged-" + utc_stamp(now);
    std::filesystem::path target = with_suffix(path, stamp);
    std::error_code error;
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(target)); ++n)
        target = with_suffix(path, stamp + "-" + std::to_string(n));
    std::filesystem::rename(path, target, error);
    if (error)
        return std::unexpected("cannot move \"" + path.string() + "\": " + error.message());
    // Named after the moved store, the journal files still pair with it for SQLite.
    for (auto const companion : companions) {
        auto const from = with_suffix(path, companion);
        if (!std::filesystem::exists(std::filesystem::symlink_status(from)))
            continue;
        std::filesystem::rename(from, with_suffix(target, companion), error);
        if (error)
            return std::unexpected("cannot move \"" + from.string() + "\": " + error.message());
    }
    return target;
}

} // namespace shell::gtk
