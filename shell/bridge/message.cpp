#include "shell/bridge/message.hpp"

#include "shell/local_origin.hpp"

#include <algorithm>
#include <vector>

namespace shell::bridge {

namespace {

using nlohmann::json;

// Whether `token`, the text of a JSON string as far as the parser read it, holds a "\\u" escape
// of one half of a UTF-16 surrogate pair without its other half. Page scripts write those for
// strings that are not well-formed UTF-16; JSON texts cannot carry them.
bool has_lone_surrogate(std::string_view token) {
    auto escape_at = [&](std::size_t i) -> std::optional<unsigned> {
        if (i + 6 > token.size() || token[i] != '\\' || token[i + 1] != 'u')
            return std::nullopt;
        unsigned value = 0;
        for (char c : token.substr(i + 2, 4)) {
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        return value;
    };
    auto is_high = [](unsigned u) { return u >= 0xD800 && u <= 0xDBFF; };
    auto is_low = [](unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; };
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] != '\\')
            continue;
        auto unit = escape_at(i);
        if (!unit) {
            ++i; // an escape of one character
            continue;
        }
        if (is_low(*unit))
            return true;
        if (is_high(*unit)) {
            auto next = escape_at(i + 6);
            if (!next || !is_low(*next))
                return true;
            i += 6;
        }
        i += 5;
    }
    return false;
}

// Reads a text that failed to parse once more, without building anything, to say why.
class Diagnosis final : public nlohmann::json_sax<json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, string_t const&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, std::string const& last_token, json::exception const&) override {
        m_lone_surrogate = has_lone_surrogate(last_token);
        return false;
    }

    bool lone_surrogate() const noexcept { return m_lone_surrogate; }

private:
    bool m_lone_surrogate = false;
};

std::string why_not_json(std::string_view text) {
    Diagnosis diagnosis;
    json::sax_parse(text, &diagnosis, json::input_format_t::json, /*strict=*/true);
    if (diagnosis.lone_surrogate())
        return "not valid JSON: a string holds half of a UTF-16 surrogate pair";
    return "not valid JSON";
}

// Page-supplied JSON becomes a json value only when it is shallow: copying and printing a value
// recurse, so depth is bounded before anything else touches it. The error says what is wrong.
std::expected<json, std::string> parse_bounded(std::string_view text) {
    bool too_deep = false;
    // `depth` counts the arrays and objects around the one that starts.
    json::parser_callback_t limit = [&too_deep](int depth, json::parse_event_t event, json&) {
        bool const starts =
            event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        if (starts && depth + 1 > max_nesting)
            too_deep = true;
        return !too_deep;
    };
    json value = json::parse(text, limit, /*allow_exceptions=*/false);
    if (too_deep)
        return std::unexpected("nested deeper than " + std::to_string(max_nesting) + " levels");
    if (value.is_discarded())
        return std::unexpected(why_not_json(text));
    if (!value.is_object())
        return std::unexpected(std::string("not a JSON object"));
    return value;
}

std::unexpected<MessageError> fail(std::optional<std::uint64_t> id, std::string message) {
    return std::unexpected(MessageError{id, "malformed bridge message: " + std::move(message)});
}

std::string const* string_field(json const& object, char const* name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : it->get_ptr<std::string const*>();
}

} // namespace

bool is_local(std::string_view self_origin, std::string_view location_origin,
              std::span<std::string const> ancestors) {
    return self_origin == local_origin && location_origin == local_origin &&
           std::ranges::all_of(ancestors, [](auto const& a) { return a == local_origin; });
}

std::expected<Message, MessageError> parse_message(std::string_view text) {
    if (text.size() > max_message_size)
        return fail(std::nullopt, "longer than " + std::to_string(max_message_size) + " bytes");
    auto outer = parse_bounded(text);
    if (!outer)
        return fail(std::nullopt, "the message is " + outer.error());

    auto const* request_text = string_field(*outer, "request");
    if (!request_text)
        return fail(std::nullopt, "no request text");
    auto request = parse_bounded(*request_text);
    if (!request)
        return fail(std::nullopt, "the request is " + request.error());

    // Only an id that the page's script can hold exactly can match its call again.
    auto id_field = request->find("id");
    if (id_field == request->end() || !id_field->is_number_unsigned())
        return fail(std::nullopt, "the request has no unsigned integer `id`");
    if (id_field->get<std::uint64_t>() > max_id)
        return fail(std::nullopt, "the request's `id` is larger than " + std::to_string(max_id));
    auto const id = id_field->get<std::uint64_t>();

    auto const* command = string_field(*request, "cmd");
    if (!command || command->empty())
        return fail(id, "the request has no command name `cmd`");
    json payload = json::object();
    if (auto args = request->find("args"); args != request->end() && !args->is_null())
        payload = std::move(*args);

    auto const* self_origin = string_field(*outer, "origin");
    auto const* location_origin = string_field(*outer, "location_origin");
    auto const* url = string_field(*outer, "url");
    auto ancestors_field = outer->find("ancestors");
    if (!self_origin || !location_origin || !url || ancestors_field == outer->end() ||
        !ancestors_field->is_array())
        return fail(id, "the caller's origin is missing");
    std::vector<std::string> ancestors;
    for (auto const& ancestor : *ancestors_field) {
        if (!ancestor.is_string())
            return fail(id, "an ancestor origin is not a string");
        ancestors.push_back(ancestor.get<std::string>());
    }

    // A missing key is an empty one: the dispatcher turns it away before the tables.
    auto const* key = string_field(*outer, "key");
    return Message{
        .id = id,
        .command = *command,
        .payload = std::move(payload),
        .invocation_key = key ? *key : std::string(),
        .local = is_local(*self_origin, *location_origin, ancestors),
        .url = *url,
    };
}

std::string reply_text(std::optional<std::uint64_t> id, CallResult const& result) {
    json reply = json::object();
    reply["id"] = id ? json(*id) : json(nullptr);
    reply["ok"] = result.has_value();
    if (result)
        reply["value"] = *result;
    else
        reply["error"] = result.error();
    // Invalid UTF-8 in a command's answer is replaced rather than failing the reply.
    return reply.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace shell::bridge
