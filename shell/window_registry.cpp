/*
 * Keeps the open windows as owned pointers in insertion order and finds them by label or by
 * address with linear scans. add asserts that a label is new, so lookups by label find at most one
 * window.
 */
#include "shell/window_registry.hpp"

#include <algorithm>
#include <cassert>

namespace shell {

bool WindowRegistry::contains(std::string_view label) const noexcept {
    return find(label) != nullptr;
}

Window* WindowRegistry::find(std::string_view label) const noexcept {
    auto it = std::ranges::find(m_windows, label, &Window::label);
    return it == m_windows.end() ? nullptr : it->get();
}

void WindowRegistry::add(std::unique_ptr<Window> window) {
    assert(!contains(window->label()));
    m_windows.push_back(std::move(window));
}

bool WindowRegistry::remove_was_last(Window const& window) {
    // Matches by address, not by label, so a window not held here leaves the registry unchanged
    // and gives false.
    auto it = std::ranges::find(m_windows, &window, &std::unique_ptr<Window>::get);
    if (it == m_windows.end())
        return false;
    m_windows.erase(it);
    return m_windows.empty();
}

} // namespace shell
