/*
 * Wraps a single Xlib connection that the tests use to find a program's windows, read their
 * properties, size hints, icons and pixels, and drive them with synthetic input. Queries go
 * through window properties, window attributes and the root window's child list. Input goes
 * through the XTest extension or through client messages, each flushed at once so it reaches the
 * server before the test goes on to wait. The constructor installs an error handler that ignores
 * every error, so a query about a window that has just vanished returns failure, and the callers
 * treat that as no match.
 */
#include "xwindow.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace tolvane::test {

namespace {

// Windows come and go while the tests look at them: a request about a window that has just
// been destroyed fails, and must not end the test process as Xlib's default handler would.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

} // namespace

// With a null name, XOpenDisplay uses the DISPLAY variable. The error handler applies to the whole
// process, not just this connection, and it stays in place after the destructor runs.
XDisplay::XDisplay(char const* name)
    : m_display(XOpenDisplay(name)) {
    if (!m_display)
        throw std::runtime_error("cannot open the X display");
    XSetErrorHandler(&ignore_x_error);
}

XDisplay::~XDisplay() { XCloseDisplay(m_display); }

int XDisplay::screen_width() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
int XDisplay::screen_height() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }

// Passing True for only_if_exists means an atom the server has never seen gives None, and so an
// empty result, without creating that atom. The request length is counted in 32-bit units. Xlib
// returns format-32 data as C longs even on 64-bit systems, which is why the data is read as
// unsigned long. A missing property, or one of any other format, yields an empty vector.
std::vector<unsigned long> XDisplay::cardinal_property(XWindowId window, char const* name) {
    Atom atom = XInternAtom(m_display, name, True);
    if (atom == None)
        return {};
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(m_display, window, atom, 0, 1 << 24, False, AnyPropertyType, &type,
                           &format, &count, &remaining, &data) == Success &&
        data && format == 32) {
        auto* longs = reinterpret_cast<unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data)
        XFree(data);
    return values;
}

// Looks only at the root window's direct children and stops at the first match in the order
// XQueryTree returns them. A match has exactly one _NET_WM_PID value equal to `pid`, is viewable,
// and has a non-empty title.
std::optional<XWindowId> XDisplay::find_window(long pid) {
    Window root_return, parent;
    Window* children = nullptr;
    unsigned count = 0;
    // XSync waits until the server has handled every request sent so far, so the tree reflects
    // windows the program has already mapped.
    XSync(m_display, False);
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root_return, &parent, &children,
                    &count))
        return std::nullopt;
    std::optional<XWindowId> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        auto owner = cardinal_property(children[i], "_NET_WM_PID");
        XWindowAttributes attributes{};
        if (owner.size() == 1 && static_cast<long>(owner[0]) == pid &&
            XGetWindowAttributes(m_display, children[i], &attributes) &&
            attributes.map_state == IsViewable && !title(children[i]).empty())
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

// Reads at most 1024 32-bit units, which is 4096 bytes. The format is 8, so count is a count of
// bytes. A window without a UTF8_STRING _NET_WM_NAME gives an empty string.
std::string XDisplay::title(XWindowId window) {
    Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    Atom name = XInternAtom(m_display, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(m_display, window, name, 0, 1024, False, utf8, &type, &format, &count,
                           &remaining, &data) == Success &&
        data)
        text.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return text;
}

// The size comes from the window's attributes. The position comes from translating the window's
// origin into root coordinates, so it is on-screen and excludes any frame. For a window that has
// vanished, the zero-initialised values give a Rect of zeros.
Rect XDisplay::geometry(XWindowId window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, window, &attributes);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return Rect{x, y, attributes.width, attributes.height};
}

// Each bound is set only when its flag is present; a window with no normal hints leaves both
// empty.
SizeHints XDisplay::size_hints(XWindowId window) {
    XSizeHints hints{};
    long supplied = 0;
    SizeHints result;
    if (!XGetWMNormalHints(m_display, window, &hints, &supplied))
        return result;
    if (hints.flags & PMinSize)
        result.min = {hints.min_width, hints.min_height};
    if (hints.flags & PMaxSize)
        result.max = {hints.max_width, hints.max_height};
    return result;
}

// Blocks are walked one after another. For values [16, 16, 256 pixels, 32, 32, 1024 pixels] and
// size 32, the first block ends at 258, and the second starts there and ends at 1284. A block that
// runs past the data stops the search. Each ARGB cardinal becomes the bytes R (bits 16–23), G, B,
// then A (bits 24–31); the casts keep the low eight bits.
std::optional<std::vector<std::uint8_t>> XDisplay::icon(XWindowId window, int size) {
    // _NET_WM_ICON: width, height, then width*height ARGB cardinals, for each size offered.
    auto values = cardinal_property(window, "_NET_WM_ICON");
    for (std::size_t i = 0; i + 2 <= values.size();) {
        auto width = values[i], height = values[i + 1];
        auto first = i + 2, end = first + width * height;
        if (end > values.size())
            break;
        if (static_cast<int>(width) == size && static_cast<int>(height) == size) {
            std::vector<std::uint8_t> rgba;
            for (auto p = first; p < end; ++p) {
                auto argb = values[p];
                rgba.push_back(static_cast<std::uint8_t>(argb >> 16));
                rgba.push_back(static_cast<std::uint8_t>(argb >> 8));
                rgba.push_back(static_cast<std::uint8_t>(argb));
                rgba.push_back(static_cast<std::uint8_t>(argb >> 24));
            }
            return rgba;
        }
        i = end;
    }
    return std::nullopt;
}

// The message is sent with no event mask, so it goes to the client that created the window.
// Flushing sends it now, because no reply follows that would flush the connection.
void XDisplay::request_close(XWindowId window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
}

// The window-relative point is turned into screen coordinates through geometry. The server
// delivers the press to whatever window is on top at that point.
void XDisplay::click(XWindowId window, int x, int y) {
    auto area = geometry(window);
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), area.x + x, area.y + y, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XFlush(m_display);
}

// Finds viewable children of the root whose WM_TRANSIENT_FOR names `parent`.
std::vector<XWindowId> XDisplay::transients_of(XWindowId parent) {
    Window root_return, parent_return;
    Window* children = nullptr;
    unsigned count = 0;
    XSync(m_display, False);
    std::vector<XWindowId> found;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root_return, &parent_return,
                    &children, &count))
        return found;
    for (unsigned i = 0; i < count; ++i) {
        Window owner = None;
        XWindowAttributes attributes{};
        if (XGetTransientForHint(m_display, children[i], &owner) && owner == parent &&
            XGetWindowAttributes(m_display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

// Focus is set first so that the fake key event reaches `window`.
void XDisplay::press_key(XWindowId window, char const* key) {
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(key));
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XFlush(m_display);
}

// The area is in window coordinates. Pixels come out row by row, top to bottom, giving width ×
// height entries. Shifting by 16, 8 and 0 matches a visual whose red, green and blue masks are
// 0xff0000, 0xff00 and 0xff.
std::vector<Pixel> XDisplay::pixels(XWindowId window, Rect const& area) {
    XImage* image = XGetImage(m_display, window, area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (!image)
        throw std::runtime_error("cannot read the window's pixels");
    std::vector<Pixel> pixels;
    pixels.reserve(static_cast<std::size_t>(area.width * area.height));
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            auto value = XGetPixel(image, x, y);
            pixels.push_back(Pixel{static_cast<std::uint8_t>((value & image->red_mask) >> 16),
                                   static_cast<std::uint8_t>((value & image->green_mask) >> 8),
                                   static_cast<std::uint8_t>(value & image->blue_mask)});
        }
    XDestroyImage(image);
    return pixels;
}

} // namespace tolvane::test
