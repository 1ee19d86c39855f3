#include "shell/bridge/message.hpp"

#include "shell/local_origin.hpp"

#include <algorithm>
#include <vector>

namespace shell::bridge {

namespace {

using nlohmann::json;

// Page-supplied JSON becomes a json value only when it is shallow: copying and printing a value
// recurse, so depth is bounded before anything else touches it. The error says what is wrong.
std::expected<json, std::string> parse_bounded(std::string_view text) {
    bool too_deep = false;
    json::parser_callback_t limit = [&too_deep](int depth, json::parse_event_t, json&) {
        if (depth > max_nesting)
            too_deep = true;
        return !too_deep;
    };
    json value = json::parse(text, limit, /*allow_exceptions=*/false);
    if (too_deep)
        return std::unexpected("nested deeper than " + std::to_string(max_nesting) + " levels");
    if (value.is_discarded())
        return std::unexpected(std::string("not valid JSON"));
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

    auto id_field = request->find("id");
    if (id_field == request->end() || !id_field->is_number_unsigned())
        return fail(std::nullopt, "the request has no unsigned integer `id`");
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
        .invoke_key = key ? *key : std::string(),
        .local = is_local(*self_origin, *location_origin, ancestors),
        .url = *url,
    };
}

std::string reply_text(std::optional<std::uint64_t> id, InvokeResult const& result) {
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
