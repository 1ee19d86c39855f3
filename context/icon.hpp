#pragma once

#include "shell/context.hpp"

namespace tolvane {

/// The default window icon: 32 by 32 RGBA pixels, read in place from the program's data.
shell::Icon window_icon() noexcept;

} // namespace tolvane
