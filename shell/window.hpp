#pragma once

#include <string>

namespace shell {

/// A native window as plug-in commands see it.
class Window {
public:
    virtual ~Window() = default;
    virtual std::string const& label() const noexcept = 0;
    virtual std::string title() const = 0;
};

} // namespace shell
