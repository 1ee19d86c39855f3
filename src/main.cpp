/*
 * Exit status comes from run_main: 101 when a panic or other exception escapes run.
 */
#include "src/lib.hpp"
#include "support/panic.hpp"

int main(int, char**) {
    return support::run_main([] { tolvane::run(); });
}
