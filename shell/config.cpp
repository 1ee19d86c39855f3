#include "shell/config.hpp"

namespace shell {

SystemBundle default_gnu_linux_bundle() { return SystemBundle{}; }
SystemBundle default_macos_bundle() { return SystemBundle{}; }
SystemBundle default_ios_bundle() { return SystemBundle{}; }

} // namespace shell
