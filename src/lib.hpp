#pragma once

#include "context/context.hpp"
#include "context/embedded_assets.hpp"

namespace tolvane {

/// The start-up routine: builds the context on its own thread, then the shell, and runs it.
[[noreturn]] void run();

/// The start-up routine over other context inputs and another filler of the asset table, for
/// exercising its failures.
[[noreturn]] void run(ContextInputs const& inputs,
                      EmbeddedAssets (*fill_asset_table)() = embedded_assets);

} // namespace tolvane
