/*
 * Tests the cookie store's two helpers against real files in a fresh temporary folder per test.
 * database_damage returns a reason when a path cannot be opened as a SQLite database and no value
 * when the store is usable or absent. set_aside renames a damaged store and its journal to a
 * timestamped name beside them. SetUp makes the folder and TearDown removes it, so each test
 * starts empty. Cases build their file from raw bytes or a real multi-page database, and the
 * unreadable-file case checks with a non-root file id when the test runs as root.
 */
#include "shell/gtk/cookie_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using shell::gtk::database_damage;
using shell::gtk::set_aside;

// Reads the whole file as raw bytes into one string.
std::string read_file(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(fs::path const& path, std::string const& bytes) {
    // An empty string still creates or truncates the file, which is how the empty-file case gets a
    // zero-length store.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A database of several pages: a table with an index, as a cookie store has.
void write_database(fs::path const& path) {
    sqlite3* db = nullptr;
    // ASSERT in a void helper returns from this helper only, so the calling test goes on to check
    // whatever file was left.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql = "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, value TEXT);"
                      "CREATE INDEX t_name ON t (name); BEGIN;";
    // Two hundred rows of about 60 bytes each, plus the index, fill more than one page, so cutting
    // at 4096 bytes keeps the header but drops pages it counts.
    for (int i = 0; i < 200; ++i)
        sql += "INSERT INTO t (name, value) VALUES ('n" + std::to_string(i) + "', '" +
               std::string(60, 'v') + "');";
    sql += "COMMIT;";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Runs `check` with the rights a file's mode binds. Root's would override the mode, so root checks
// as an unprivileged user, the way the file system would treat that user.
template <typename F>
auto with_user_rights(fs::path const& folder, F check) {
    // A non-root caller is already bound by the mode, so the check runs unchanged.
    if (geteuid() != 0)
        return check();
    // Others may search the folder so the lowered id can reach the file inside; only the file's
    // own mode then decides.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // setfsuid changes only the id used for file access checks, so the process keeps its other
    // rights and can switch back.
    setfsuid(65534);
    auto result = check();
    setfsuid(0);
    return result;
}

class CookieStore : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "cookie-store-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, which is why the pattern is a mutable string that
        // then becomes the folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    // Removes whatever the last case left, including folders, FIFOs and links.
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_F(CookieStore, damage_is_what_sqlite_cannot_open_as_a_database) {
    auto const store = m_dir / "cookies.sqlite";
    struct Case {
        char const* name;
        std::function<void()> make;
        bool damaged;
        // Set only where root would otherwise read the file despite its mode.
        bool with_user_rights = false;
    };
    Case const cases[] = {
        {"no file", [] {}, false},
        {"an empty file", [&] { write_file(store, ""); }, false},
        {"a database", [&] { write_database(store); }, false},
        {"garbage", [&] { write_file(store, std::string(5000, 'g')); }, true},
        {"a cut header", [&] { write_file(store, "SQLite format 3"); }, true},
        // Cut on a page boundary: the header is intact, the pages it counts are not there.
        {"truncated on a page",
         [&] {
             write_database(store);
             fs::resize_file(store, 4096);
         },
         true},
        {"truncated inside a page",
         [&] {
             write_database(store);
             fs::resize_file(store, fs::file_size(store) - 1000);
         },
         true},
        {"a folder", [&] { fs::create_directory(store); }, true},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(store.c_str(), 0600), 0); }, true},
        {"a link to a database",
         [&] {
             write_database(m_dir / "elsewhere.sqlite");
             fs::create_symlink(m_dir / "elsewhere.sqlite", store);
         },
         false},
        {"a link to a missing file",
         [&] { fs::create_symlink(m_dir / "gone" / "cookies.sqlite", store); }, true},
        {"a link to itself", [&] { fs::create_symlink(store, store); }, true},
        {"a database the user may not read",
         [&] {
             write_database(store);
             fs::permissions(store, fs::perms::none);
         },
         true, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an absent path; remove_all deletes a folder whole and a link
        // itself, not what it names.
        fs::remove_all(store);
        c.make();
        auto damage = c.with_user_rights
                          ? with_user_rights(m_dir, [&] { return database_damage(store); })
                          : database_damage(store);
        // On a mismatch the message shows the reported reason, or nothing when there is none.
        EXPECT_EQ(damage.has_value(), c.damaged) << damage.value_or("");
    }
}

TEST_F(CookieStore, set_aside_keeps_the_store_and_its_journal_together_under_a_utc_name) {
    auto const store = m_dir / "cookies.sqlite";
    write_file(store, "damaged");
    write_file(m_dir / "cookies.sqlite-journal", "journal");
    // 2024-03-05 06:07:08 UTC
    auto const when = std::chrono::system_clock::from_time_t(1709618828);

    // The new name is the store's name plus .damaged- and the UTC time, and the journal keeps its
    // -journal suffix after that name, so the pair still matches.
    auto moved = set_aside(store, when);
    ASSERT_TRUE(moved.has_value()) << moved.error();
    EXPECT_EQ(*moved, m_dir / "cookies.sqlite.damaged-20240305T060708Z");
    EXPECT_EQ(read_file(*moved), "damaged");
    EXPECT_EQ(read_file(m_dir / "cookies.sqlite.damaged-20240305T060708Z-journal"), "journal");
    EXPECT_FALSE(fs::exists(store));
    EXPECT_FALSE(fs::exists(m_dir / "cookies.sqlite-journal"));

    // A second damaged store in the same second keeps the first one.
    write_file(store, "again");
    // The first name is taken, so -2 is added rather than overwriting the earlier store.
    auto second = set_aside(store, when);
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_EQ(*second, m_dir / "cookies.sqlite.damaged-20240305T060708Z-2");
    EXPECT_EQ(read_file(*moved), "damaged");
    EXPECT_EQ(read_file(*second), "again");

    // A link is moved as it is: what it points to is not the store's to move.
    fs::create_symlink(m_dir / "elsewhere", store);
    auto link = set_aside(store, when);
    ASSERT_TRUE(link.has_value()) << link.error();
    EXPECT_EQ(fs::read_symlink(*link), m_dir / "elsewhere");
    // symlink_status looks at the link itself, so a dangling link left at the store's path would
    // still count as present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(store)));
}

} // namespace
