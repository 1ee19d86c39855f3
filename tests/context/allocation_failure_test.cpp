// A failed allocation while an asset is decoded ends the process like any other: one line naming
// the size, then abort. It never passes for a damaged stream.

#include "tests/common/process.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <regex>

using namespace std::chrono_literals;
using tolvane::test::Process;

namespace {

// The sanitizer runtime must tolerate the shim ahead of it; other builds ignore the setting.
std::map<std::string, std::string> with_shim() {
    char const* asan = std::getenv("ASAN_OPTIONS");
    return {{"LD_PRELOAD", FAIL_MALLOC_SHIM},
            {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}};
}

// Fails each allocation of a get in turn, from the decoder's instance through its tables and
// ring buffer to the output, until a get has room to finish.
TEST(AssetAllocationFailure, at_every_allocation_of_a_get_writes_one_line_and_aborts) {
    constexpr long most_allocations = 64;
    long failing = 0;
    for (; failing < most_allocations; ++failing) {
        SCOPED_TRACE("failing after " + std::to_string(failing) + " allocations");
        Process probe({ASSET_GET_PROBE, std::to_string(failing)}, with_shim());
        auto ended = probe.wait(30s);
        ASSERT_TRUE(ended.has_value());
        if (ended->exit_code == 0)
            break;
        EXPECT_EQ(ended->signal, SIGABRT) << probe.stderr_text();
        EXPECT_TRUE(std::regex_match(probe.stderr_text(),
                                     std::regex("memory allocation of [0-9]+ bytes failed\n")))
            << probe.stderr_text();
        if (HasFailure())
            return;
    }
    EXPECT_LT(failing, most_allocations) << "no get had room to finish";
    // The decoder allocates its instance, tables and ring buffer; the get its buffers.
    EXPECT_GE(failing, 5);
}

} // namespace
