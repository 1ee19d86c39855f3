#include "shell/navigation.hpp"

#include "shell/glib.hpp"
#include "shell/local_origin.hpp"

namespace shell {

namespace {

// Documents that take the origin of the document that made them. While every document in the
// web view is local, so is every one of these.
bool inherits_origin(std::string_view address) {
    auto const plain = address.substr(0, address.find_first_of("?#"));
    return plain == "about:blank" || plain == "about:srcdoc";
}

// The scheme, in lower case as schemes compare; empty when there is none.
std::string_view scheme_of(std::string_view address) {
    std::string const text(address);
    // GLib's copy is interned: it lives as long as the process.
    char const* scheme = g_uri_peek_scheme(text.c_str());
    return scheme ? std::string_view(scheme) : std::string_view();
}

bool is_web(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// The addresses a user's click may hand to the system: web pages for the default browser, and
// mail addresses for the mail program.
bool opens_outside(std::string_view scheme) { return is_web(scheme) || scheme == "mailto"; }

// The host as names compare: lower case, without the dot of a fully qualified name; empty when
// the address has none or does not parse.
std::string host_of(std::string_view address) {
    std::string const text(address);
    GOwnedUri uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
    char const* host = uri ? g_uri_get_host(uri.get()) : nullptr;
    if (!host)
        return {};
    // GLib has written an international name in its ASCII form already.
    std::string name(GOwnedText(g_ascii_strdown(host, -1)).get());
    if (name.ends_with('.'))
        name.pop_back();
    return name;
}

} // namespace

bool on_local_scheme(std::string_view address) { return scheme_of(address) == local_scheme; }

bool loadable_scheme(std::string_view address) {
    auto const scheme = scheme_of(address);
    return is_web(scheme) || scheme == local_scheme || scheme == "data" || scheme == "blob" ||
           inherits_origin(address);
}

bool outside_site(std::string_view target, std::string_view start_address) {
    if (local_request_path(target))
        return false;
    auto const site = host_of(start_address);
    auto const host = host_of(target);
    if (site.empty() || host.empty())
        return true;
    if (host == site)
        return false;
    // An address by number has no hosts under it.
    return g_hostname_is_ip_address(site.c_str()) || !host.ends_with("." + site);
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

NavigationPolicy::NavigationPolicy(std::string start_address)
    : m_start_address(std::move(start_address)) {}

void NavigationPolicy::expect_own_load(std::string address, std::string canonical) {
    m_guard.expect_own_load(std::move(address), std::move(canonical));
}

NavigationVerdict NavigationPolicy::decide(NavigationAction const& action) {
    using enum NavigationVerdict;
    auto const scheme = scheme_of(action.target);
    bool const clicked =
        action.user_gesture && !action.redirect && (action.new_window || action.link_click);
    if (action.new_window)
        return clicked && opens_outside(scheme) ? open_outside : refuse;
    if (!loadable_scheme(action.target))
        return clicked && opens_outside(scheme) ? open_outside : refuse;
    if (clicked && is_web(scheme) && outside_site(action.target, m_start_address))
        return open_outside;
    return m_guard.may_navigate(action.target) ? load : refuse;
}

bool NavigationPolicy::may_show(std::string_view address, Frame frame) const {
    return m_guard.may_show(address, frame);
}

} // namespace shell
