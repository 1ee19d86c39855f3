// The program itself, start-up routine and all, with the window's address taken from the
// command line: the start-up benchmark runs it on a page served on the loopback address.
//   program_at <address>

#include "src/lib.hpp"
#include "support/panic.hpp"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: program_at <address>\n", stderr);
        return 2;
    }
    auto inputs = tolvane::shipped_inputs();
    inputs.window_url = argv[1];
    return support::run_main([&] { tolvane::run(inputs); });
}
