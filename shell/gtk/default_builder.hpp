#pragma once

#include "shell/app.hpp"

namespace shell {

/// A builder with every default of the shell, on the GTK back end.
Builder default_builder();

} // namespace shell
