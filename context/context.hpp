#pragma once

#include "context/embedded_assets.hpp"
#include "shell/context.hpp"

#include <source_location>
#include <string_view>

namespace tolvane {

/// The constant texts the context builder parses or compiles.
struct ContextInputs {
    std::string_view window_url;
    std::string_view dev_url;
    std::string_view version;
    std::string_view window_pattern;
};

/// The inputs of the shipped program.
ContextInputs shipped_inputs() noexcept;

/// Builds the application context around the embedded assets. A failed parse or compile panics
/// with the unwrap message, attributed to `where`: the place that asked for the context.
shell::Context build_context(EmbeddedAssets assets, ContextInputs const& inputs,
                             std::source_location where = std::source_location::current());

} // namespace tolvane
