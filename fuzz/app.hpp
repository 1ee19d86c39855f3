// The shell built over the program's real grant, with the tests' back end that opens no windows.
#pragma once

#include "tests/shell/app_fixture.hpp"

#include "shell/app.hpp"

namespace fuzz {

/// One application for the whole fuzzing run, built on first use.
inline shell::App& app() {
    static shell::App built = tolvane::test::build_app();
    return built;
}

} // namespace fuzz
