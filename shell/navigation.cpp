#include "shell/navigation.hpp"

#include "shell/local_origin.hpp"

#include <glib.h>

namespace shell {

namespace {

// Documents that take the origin of the document that made them. While every document in the
// web view is local, so is every one of these.
bool inherits_origin(std::string_view address) {
    auto const plain = address.substr(0, address.find_first_of("?#"));
    return plain == "about:blank" || plain == "about:srcdoc";
}

} // namespace

bool on_local_scheme(std::string_view address) {
    std::string const text(address);
    // GLib gives the scheme in lower case, as URL schemes compare.
    char const* scheme = g_uri_peek_scheme(text.c_str());
    return scheme && std::string_view(scheme) == local_scheme;
}

void LocalNavigationGuard::expect_own_load(std::string address, std::string canonical) {
    m_own_load.emplace(std::move(address), std::move(canonical));
}

bool LocalNavigationGuard::may_navigate(std::string_view target) {
    bool const own = m_own_load && (m_own_load->first == target || m_own_load->second == target);
    if (own)
        m_own_load.reset();
    if (!on_local_scheme(target)) {
        if (!inherits_origin(target))
            m_mixed = true;
        return true;
    }
    return own || (!m_mixed && local_request_path(target).has_value());
}

bool LocalNavigationGuard::may_show(std::string_view address, Frame frame) const {
    // A page may have raced the shell to the address of its own load; that is good for the
    // top frame only, where the shell meant to show it.
    return frame == Frame::top || !m_mixed || !on_local_scheme(address);
}

} // namespace shell
