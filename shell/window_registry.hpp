#pragma once

#include "shell/window.hpp"
#include "shell/window_config.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

/// The application's open windows, each under a label of its own.
class WindowRegistry {
public:
    bool contains(std::string_view label) const noexcept;
    Window* find(std::string_view label) const noexcept;
    /// Takes `window` in; its label must be new.
    void add(std::unique_ptr<Window> window);
    /// Drops `window`; true when no window is left afterwards.
    bool remove(Window const& window);
    std::size_t size() const noexcept { return m_windows.size(); }

private:
    std::vector<std::unique_ptr<Window>> m_windows;
};

/// The address a window's web view loads first: an external address as it is, a page of the
/// assets on the local origin.
std::string start_address(WebviewUrl const& url);

} // namespace shell
