// The shell built over the program's real grant, with the tests' back end that opens no windows.
#pragma once

#include "tests/shell/app_fixture.hpp"

#include "shell/app.hpp"

#include <memory>

namespace fuzz {

/// One application for the whole fuzzing run, built on first use.
inline shell::App& app() {
    static std::unique_ptr<shell::App> const built = tolvane::test::build_app();
    return *built;
}

} // namespace fuzz
