#pragma once

#include <glib-object.h>

#include <memory>

// Owners for GLib values, each releasing its value the way GLib documents for it. They take over
// values the caller owns (a "transfer full" return value); `get()` lends, `release()` gives back.
namespace shell {

namespace detail {

struct ObjectUnref {
    void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
struct Free {
    void operator()(gpointer memory) const noexcept { g_free(memory); }
};
struct ErrorFree {
    void operator()(GError* error) const noexcept { g_error_free(error); }
};
struct BytesUnref {
    void operator()(GBytes* bytes) const noexcept { g_bytes_unref(bytes); }
};
struct UriUnref {
    void operator()(GUri* uri) const noexcept { g_uri_unref(uri); }
};

} // namespace detail

/// One reference to a GObject.
template <typename T>
using GOwned = std::unique_ptr<T, detail::ObjectUnref>;
/// A text that GLib allocated, released with `g_free`.
using GOwnedText = std::unique_ptr<char, detail::Free>;
using GOwnedError = std::unique_ptr<GError, detail::ErrorFree>;
using GOwnedBytes = std::unique_ptr<GBytes, detail::BytesUnref>;
using GOwnedUri = std::unique_ptr<GUri, detail::UriUnref>;

/// Hands a GLib out-parameter (`T**`) to a call; what the call writes there goes to `owner` once
/// the call's full expression ends: `g_uri_parse(text, flags, out(error))`.
template <typename T, typename Deleter>
class OutParam {
public:
    explicit OutParam(std::unique_ptr<T, Deleter>& owner) noexcept
        : m_owner(owner) {}
    OutParam(OutParam const&) = delete;
    OutParam& operator=(OutParam const&) = delete;
    ~OutParam() {
        if (m_written)
            m_owner.reset(m_written);
    }

    operator T**() noexcept { return &m_written; }

private:
    std::unique_ptr<T, Deleter>& m_owner;
    T* m_written = nullptr;
};

template <typename T, typename Deleter>
OutParam<T, Deleter> out(std::unique_ptr<T, Deleter>& owner) noexcept {
    return OutParam<T, Deleter>(owner);
}

} // namespace shell
