#pragma once

#include "shell/recovery.hpp"

namespace tolvane {

/// The pages and words the shell shows in place of a page it cannot show, in the language and
/// look of the built-in page.
shell::RecoveryPages recovery_pages();

} // namespace tolvane
