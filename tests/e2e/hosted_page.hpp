// The start-up harness on a page of a loopback site in a real window, for a user whose home is
// the test's own: a download folder, and desktop associations that hand web and mail addresses
// to stand-in programs, which write down what they are given.
#pragma once

#include "tests/common/process.hpp"
#include "tests/common/xwindow.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::test {

class HostedPage : public ::testing::Test {
protected:
    HostedPage();

    /// The harness with its window on `url`, printing titles, and with `flags`.
    std::unique_ptr<Process> start(std::string const& url, std::vector<std::string> flags = {});
    /// The program's window, once it is there.
    XWindowId open(Process& program);
    void close_and_expect_exit_zero(Process& program, XWindowId window);

    /// The whole lines the harness has written that start with `prefix`, without it.
    static std::vector<std::string> lines(Process& program, std::string_view prefix);
    /// Waits until the harness has written the line `line` `count` times.
    static bool wait_for_line(Process& program, std::string const& line, std::size_t count = 1);
    static bool wait_for_title(Process& program, std::string const& title, std::size_t count = 1);

    /// What the stand-in programs have been given, in order: "browser <address>" or
    /// "mail <address>".
    std::vector<std::string> handed_out() const;
    /// Waits until the stand-ins have been given `count` addresses in all.
    bool wait_until_handed_out(std::size_t count) const;

    /// The download folder the user's folder settings name.
    std::filesystem::path downloads() const { return profile.home() / "Downloads"; }
    /// The names of the files in `folder`, in order.
    static std::vector<std::string> files_in(std::filesystem::path const& folder);

    XDisplay x;
    TempProfile profile;
};

} // namespace tolvane::test
