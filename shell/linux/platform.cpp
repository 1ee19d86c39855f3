/*
 * Linux answers to the platform interface: the command line and the executable's folder from
 * /proc, the environment through setenv, and random bytes from getrandom.
 */
#include "shell/platform.hpp"

#include "support/panic.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace shell::platform {

std::vector<std::string> command_line() {
    // The kernel's record of the command line: NUL-separated arguments.
    std::vector<std::string> args;
    // If the file cannot be opened, the stream reads nothing and the list comes back empty.
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string all{std::istreambuf_iterator<char>(cmdline), std::istreambuf_iterator<char>()};
    // A last argument without a trailing NUL still counts, and adjacent NULs give an empty
    // argument; e.g. "ab\0\0c" gives "ab", "" and "c".
    for (std::size_t start = 0; start < all.size();) {
        auto end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        args.emplace_back(all, start, end - start);
        start = end + 1;
    }
    return args;
}

std::optional<std::filesystem::path> executable_dir() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.has_parent_path())
        return std::nullopt;
    return executable.parent_path();
}

std::expected<void, std::string> set_environment(std::string const& name,
                                                 std::string const& value) {
    if (setenv(name.c_str(), value.c_str(), 1) != 0)
        return std::unexpected(std::error_code(errno, std::generic_category()).message());
    return {};
}

void random_bytes(std::span<std::uint8_t> bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may fill fewer bytes than asked, so the loop goes on from where it stopped; an
        // interrupt retries, and any other failure goes to support::panic.
        auto got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            support::panic("the system's random source failed: " +
                           std::error_code(errno, std::generic_category()).message());
        }
        filled += static_cast<std::size_t>(got);
    }
}

} // namespace shell::platform
