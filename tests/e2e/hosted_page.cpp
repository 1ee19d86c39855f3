/*
 * Builds a home directory inside the test's profile that holds a Downloads folder, a
 * user-dirs.dirs naming it, a shell script that appends its first two arguments to
 * home/handed-out, two desktop entries that run that script with the word "browser" or "mail", and
 * a mimeapps.list that maps http, https and mailto to those entries. start launches the harness
 * with HOME and XDG_CONFIG_HOME pointed there. Tests then read the harness's error stream through
 * lines and wait_for_line, and the handed-out file through handed_out. Each waiter records a
 * failure with ADD_FAILURE and also returns false or 0, so that callers can ASSERT on the result.
 */
#include "tests/e2e/hosted_page.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace tolvane::test {

namespace {

using namespace std::chrono_literals;

// The longest that any one wait in this fixture lasts.
constexpr auto limit = 30s;

// Parent folders are created first, so any path under home can be written; an existing file is
// overwritten.
void write(std::filesystem::path const& path, std::string const& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

} // namespace

HostedPage::HostedPage() {
    auto const home = profile.home();
    std::filesystem::create_directories(downloads());
    // The file goes under home/config, which start sets as XDG_CONFIG_HOME, so the download folder
    // it names is the one that downloads() returns.
    write(home / "config" / "user-dirs.dirs",
          "XDG_DOWNLOAD_DIR=\"" + downloads().string() + "\"\n");

    auto const stand_in = home / "stand-in";
    write(stand_in, "#!/bin/sh\nprintf '%s %s\\n' \"$1\" \"$2\" >> '" +
                        (home / "handed-out").string() + "'\n");
    // Owner read, write and execute, so that the entries' Exec line can run the script.
    std::filesystem::permissions(stand_in, std::filesystem::perms::owner_all);
    for (auto const* role : {"browser", "mail"})
        write(home / "data" / "applications" / (std::string("stand-in-") + role + ".desktop"),
              std::string("[Desktop Entry]\nType=Application\nName=Stand-in ") + role +
                  "\nExec=" + stand_in.string() + " " + role + " %u\nNoDisplay=true\n");
    write(home / "config" / "mimeapps.list", "[Default Applications]\n"
                                             "x-scheme-handler/http=stand-in-browser.desktop\n"
                                             "x-scheme-handler/https=stand-in-browser.desktop\n"
                                             "x-scheme-handler/mailto=stand-in-mail.desktop\n");
}

std::unique_ptr<Process> HostedPage::start(std::string const& url, std::vector<std::string> flags) {
    // The harness path and the fixed flags go in front of the caller's flags, so the harness path
    // becomes the first argument.
    flags.insert(flags.begin(), {TOLVANE_HARNESS, "--titles", "--window-url=" + url});
    auto const home = profile.home().string();
    // The settings store in memory keeps the save dialog from looking for the desktop's.
    return std::make_unique<Process>(flags, profile.env({{"HOME", home},
                                                         {"XDG_CONFIG_HOME", home + "/config"},
                                                         {"GSETTINGS_BACKEND", "memory"}}));
}

XWindowId HostedPage::open(Process& program) {
    std::optional<XWindowId> window;
    // The predicate stores each lookup in window and also ends the wait once the program has
    // exited, so a crash is reported at once instead of after the full limit.
    wait_until([&] { return (window = x.find_window(program.pid())) || !program.running(); },
               limit);
    if (!window)
        ADD_FAILURE() << "no window appeared; stderr:\n" << program.stderr_text();
    // 0 means no window; callers check this with ASSERT_NE(window, 0u).
    return window.value_or(0);
}

void HostedPage::close_and_expect_exit_zero(Process& program, XWindowId window) {
    x.request_close(window);
    auto ended = program.wait(limit);
    // ASSERT_TRUE returns only from this helper, not from the calling test.
    ASSERT_TRUE(ended.has_value()) << "the program did not end after its window closed";
    EXPECT_EQ(ended->exit_code, 0) << program.stderr_text();
}

std::vector<std::string> HostedPage::lines(Process& program, std::string_view prefix) {
    auto text = program.stderr_text();
    // Only whole lines: the harness may be writing the last one.
    std::istringstream all(text.substr(0, text.rfind('\n') + 1));
    std::vector<std::string> found;
    for (std::string line; std::getline(all, line);)
        if (line.starts_with(prefix))
            found.push_back(line.substr(prefix.size()));
    return found;
}

bool HostedPage::wait_for_line(Process& program, std::string const& line, std::size_t count) {
    // An empty prefix returns every whole line unchanged, so this counts exact matches of line.
    auto seen = [&] { return std::ranges::count(lines(program, ""), line); };
    bool found = wait_until(
        [&] { return static_cast<std::size_t>(seen()) >= count || !program.running(); }, limit);
    // The count is taken again because the wait can also end when the program stops; a line
    // written just before exit still counts.
    if (!found || static_cast<std::size_t>(seen()) < count)
        ADD_FAILURE() << "no line \"" << line << "\" (" << count << "); stderr:\n"
                      << program.stderr_text();
    return found && static_cast<std::size_t>(seen()) >= count;
}

bool HostedPage::wait_for_title(Process& program, std::string const& title, std::size_t count) {
    // Titles appear as lines of the form "TITLE <title>", the same prefix the tests pass to lines.
    return wait_for_line(program, "TITLE " + title, count);
}

std::vector<std::string> HostedPage::handed_out() const {
    // Until the script has run once, the file does not exist and the result is empty.
    std::ifstream in(profile.home() / "handed-out");
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);)
        found.push_back(line);
    return found;
}

bool HostedPage::wait_until_handed_out(std::size_t count) const {
    // Counts browser and mail lines together.
    bool done = wait_until([&] { return handed_out().size() >= count; }, limit);
    if (!done)
        ADD_FAILURE() << "the stand-ins were given " << handed_out().size() << " of " << count
                      << " addresses";
    return done;
}

std::vector<std::string> HostedPage::files_in(std::filesystem::path const& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing folder give an empty list instead of throwing.
    for (auto const& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // Sorted because directory iteration order is unspecified.
    std::ranges::sort(names);
    return names;
}

} // namespace tolvane::test
