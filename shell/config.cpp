#include "shell/config.hpp"

namespace shell {

LinuxConfig default_linux_config() { return LinuxConfig{}; }
MacOsConfig default_macos_config() { return MacOsConfig{}; }
IosConfig default_ios_config() { return IosConfig{}; }

} // namespace shell
