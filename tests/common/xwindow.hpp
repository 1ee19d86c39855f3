#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace tolvane::test {

/// An X window id (Xlib's headers stay out of the tests: their macros clash with GoogleTest).
using XWindowId = unsigned long;

struct Rect {
    int x, y, width, height;
};

struct SizeHints {
    std::optional<std::pair<int, int>> min;
    std::optional<std::pair<int, int>> max;
};

struct Pixel {
    std::uint8_t r, g, b;
};

/// A connection to an X server, for looking at a program's windows.
class XDisplay {
public:
    /// Connects to `name`, or to the display DISPLAY names.
    explicit XDisplay(char const* name = nullptr);
    ~XDisplay();
    XDisplay(XDisplay const&) = delete;
    XDisplay& operator=(XDisplay const&) = delete;

    int screen_width() const;
    int screen_height() const;

    /// The mapped top-level window of process `pid` with a title, if there is one.
    std::optional<XWindowId> find_window(long pid);
    std::string title(XWindowId window);
    Rect geometry(XWindowId window);
    SizeHints size_hints(XWindowId window);
    /// The icon of `size`×`size` in _NET_WM_ICON, as RGBA bytes (straight alpha).
    std::optional<std::vector<std::uint8_t>> icon(XWindowId window, int size);
    /// Asks the window to close, as a window manager's close button does.
    void request_close(XWindowId window);
    /// Clicks the first mouse button at (`x`, `y`) in the window, as a user does.
    void click(XWindowId window, int x, int y);
    /// The mapped top-level windows that say they belong to `parent` (its dialogs).
    std::vector<XWindowId> transients_of(XWindowId parent);
    /// Gives `window` the keyboard and presses the key named `key` ("Return", "Escape"), as a
    /// user does.
    void press_key(XWindowId window, char const* key);
    /// The window's pixels as the X server has them.
    std::vector<Pixel> pixels(XWindowId window, Rect const& area);

private:
    std::vector<unsigned long> cardinal_property(XWindowId window, char const* name);
    _XDisplay* m_display;
};

} // namespace tolvane::test
