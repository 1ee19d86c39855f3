/*
 * Gives the Linux, macOS and iOS targets their default packaging, which sets nothing.
 */
#include "shell/config.hpp"

namespace shell {

SystemPackaging default_linux_packaging() { return SystemPackaging{}; }
SystemPackaging default_mac_packaging() { return SystemPackaging{}; }
SystemPackaging default_ios_packaging() { return SystemPackaging{}; }

} // namespace shell
