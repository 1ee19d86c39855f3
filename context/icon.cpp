#include "context/icon.hpp"

#include "context/embedded_assets.hpp"

namespace tolvane {

shell::Icon window_icon() noexcept {
    static_assert(window_icon_rgba.size() == 32 * 32 * 4);
    return shell::Icon{.rgba = window_icon_rgba, .width = 32, .height = 32};
}

} // namespace tolvane
