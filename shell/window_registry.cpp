#include "shell/window_registry.hpp"

#include "shell/local_origin.hpp"

#include <algorithm>
#include <cassert>
#include <variant>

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

bool WindowRegistry::remove(Window const& window) {
    auto it = std::ranges::find(m_windows, &window, &std::unique_ptr<Window>::get);
    if (it == m_windows.end())
        return false;
    m_windows.erase(it);
    return m_windows.empty();
}

std::string start_address(WebviewUrl const& url) {
    if (auto const* external = std::get_if<ExternalUrl>(&url))
        return external->url.str();
    return local_url(std::get<AppPath>(url).path);
}

} // namespace shell
