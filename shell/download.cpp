#include "shell/download.hpp"

#include "shell/glib.hpp"

namespace shell {

namespace {

// Characters that would make the name say something else than it shows: C0 and C1 controls,
// DEL, and the characters that reorder text around them (which can make "exe" read "txt").
bool hidden_meaning(gunichar c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::string proposed_file_name(std::string_view suggested) {
    GOwnedText valid(g_utf8_make_valid(suggested.data(), static_cast<gssize>(suggested.size())));
    std::string name;
    for (char const* p = valid.get(); *p;) {
        char const* next = g_utf8_next_char(p);
        gunichar const c = g_utf8_get_char(p);
        if (c == '/' || c == '\\')
            name += '_';
        else if (!hidden_meaning(c))
            name.append(p, static_cast<std::size_t>(next - p));
        p = next;
    }
    name.erase(0, name.find_first_not_of(". "));
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

bool may_download(std::string_view address) {
    std::string const text(address);
    char const* scheme = g_uri_peek_scheme(text.c_str());
    if (!scheme)
        return false;
    std::string_view const name(scheme);
    return name == "http" || name == "https" || name == "data" || name == "blob";
}

} // namespace shell
