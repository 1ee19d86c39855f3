/*
 * Wraps the build-time 32 by 32 RGBA pixel array as the shell's window icon.
 */
#include "context/icon.hpp"

#include "context/embedded_assets.hpp"

namespace tolvane {

shell::Icon window_icon() noexcept {
    return shell::Icon{
        .rgba = window_icon_rgba, .width = window_icon_size, .height = window_icon_size};
}

} // namespace tolvane
