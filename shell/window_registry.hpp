#pragma once

#include "shell/window.hpp"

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
    /// Drops `window`; true when it was the last one open.
    [[nodiscard]] bool remove_was_last(Window const& window);
    std::size_t size() const noexcept { return m_windows.size(); }

private:
    std::vector<std::unique_ptr<Window>> m_windows;
};

} // namespace shell
