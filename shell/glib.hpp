#pragma once

#include <glib-object.h>

#include <utility>

namespace shell::gtk {

/// Owns one reference to a GObject.
template <typename T>
class GOwned {
public:
    GOwned() = default;
    /// Takes over a reference the caller owns (a "transfer full" return value).
    explicit GOwned(T* object) noexcept
        : m_object(object) {}
    GOwned(GOwned&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr)) {}
    GOwned& operator=(GOwned&& other) noexcept {
        reset(std::exchange(other.m_object, nullptr));
        return *this;
    }
    GOwned(GOwned const&) = delete;
    GOwned& operator=(GOwned const&) = delete;
    ~GOwned() { reset(); }

    T* get() const noexcept { return m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    void reset(T* object = nullptr) noexcept {
        if (m_object)
            g_object_unref(m_object);
        m_object = object;
    }

private:
    T* m_object = nullptr;
};

} // namespace shell::gtk
