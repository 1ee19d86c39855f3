#pragma once

#include "context/context.hpp"

namespace tolvane {

/// The start-up routine: builds the context on its own thread, then the shell, and runs it.
[[noreturn]] void run();

/// The start-up routine over other context inputs, for exercising its failures.
[[noreturn]] void run(ContextInputs const& inputs);

} // namespace tolvane
