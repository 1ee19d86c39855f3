#include "shell/recovery.hpp"

#include <algorithm>
#include <initializer_list>

namespace shell {

namespace {

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

struct Field {
    std::string_view name;
    std::string_view value;
};

// `text` with each `{name}` of `fields` replaced by its value, in one pass: a value is never
// read for placeholders itself, and any other brace (a style sheet's) stays as it is.
std::string fill(std::string_view text, std::initializer_list<Field> fields) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        auto open = text.find('{');
        out += text.substr(0, open);
        if (open == std::string_view::npos)
            break;
        text.remove_prefix(open);
        auto const* field = std::ranges::find_if(fields, [&](Field const& f) {
            return text.size() > f.name.size() + 1 && text.substr(1, f.name.size()) == f.name &&
                   text[f.name.size() + 1] == '}';
        });
        if (field == fields.end()) {
            out += '{';
            text.remove_prefix(1);
            continue;
        }
        out += field->value;
        text.remove_prefix(field->name.size() + 2);
    }
    return out;
}

// Fills the application's page. The button only ever reloads: whatever the page stands in for
// is loaded again from its own address.
std::string page(RecoveryPages const& pages, std::string_view title, std::string_view message,
                 std::string_view note, std::string_view button) {
    std::string element = "<button type=\"button\" onclick=\"location.reload()\">";
    element += button;
    element += "</button>";
    return fill(pages.page,
                {{"title", title}, {"message", message}, {"note", note}, {"button", element}});
}

PageText const& text_for(RecoveryPages const& pages, LoadFailure failure) {
    switch (failure) {
    case LoadFailure::NoNetwork:
        return pages.no_network;
    case LoadFailure::HostNotFound:
        return pages.host_not_found;
    case LoadFailure::ServerUnreachable:
        return pages.server_unreachable;
    case LoadFailure::SecureConnection:
        return pages.secure_connection;
    case LoadFailure::Other:
        break;
    }
    return pages.other;
}

constexpr std::string_view wordless_page = R"HTML(<!doctype html>
<html>
  <head>
    <meta charset="utf-8">
    <meta name="viewport" content="width=device-width, initial-scale=1">
    <title>{title}</title>
  </head>
  <body>
    <p>{message}</p>
    <p>{note}</p>
    {button}
  </body>
</html>
)HTML";

} // namespace

Retry retry_for(LoadFailure failure) {
    switch (failure) {
    case LoadFailure::NoNetwork:
    case LoadFailure::HostNotFound:
    case LoadFailure::Other:
        // The network or its name service may come back, which only a network change tells;
        // a failure of no known kind gets the same chance.
        return Retry::OnNetworkChange;
    case LoadFailure::ServerUnreachable:
        // The network works: the server may come back at any time, with no sign of it here.
        return Retry::AfterDelay;
    case LoadFailure::SecureConnection:
        // Trying again gives the same certificate or the same broken exchange.
        return Retry::Never;
    }
    return Retry::Never;
}

std::chrono::seconds RetrySchedule::next() {
    auto const wait = m_next;
    m_next = std::min(m_next * 2, longest);
    return wait;
}

RecoveryPages RecoveryPages::wordless() {
    PageText const failure{"{host}", "{host}", "↻"};
    return RecoveryPages{
        .page = std::string(wordless_page),
        .no_network = failure,
        .host_not_found = failure,
        .server_unreachable = failure,
        .secure_connection = failure,
        .other = failure,
        .crash = {"", "", "↻"},
        .note_on_network_change = "",
        .note_after_delay = "",
        .unresponsive = {"", "✕", "↻"},
    };
}

std::string load_failure_page(RecoveryPages const& pages, LoadFailure failure,
                              std::string_view host, std::chrono::seconds retry_in) {
    auto const seconds = std::to_string(retry_in.count());
    auto sentence = [&](std::string_view text) {
        return escaped(fill(text, {{"host", host}, {"seconds", seconds}}));
    };
    std::string note;
    switch (retry_for(failure)) {
    case Retry::OnNetworkChange:
        note = sentence(pages.note_on_network_change);
        break;
    case Retry::AfterDelay:
        note = sentence(pages.note_after_delay);
        break;
    case Retry::Never:
        break;
    }
    auto const& text = text_for(pages, failure);
    return page(pages, sentence(text.title), sentence(text.message), note, sentence(text.button));
}

std::string crash_page(RecoveryPages const& pages) {
    return page(pages, escaped(pages.crash.title), escaped(pages.crash.message), "",
                escaped(pages.crash.button));
}

AfterCrash CrashPolicy::on_crash(Clock::time_point now) {
    bool const again = m_last && now - *m_last < short_time;
    m_last = now;
    return again ? AfterCrash::ShowError : AfterCrash::Reload;
}

} // namespace shell
