// Any text a frame's isolated script could post gets exactly one well-formed reply, carrying
// the request's id whenever the message parser could read it.
#include "fuzz/check.hpp"

#include "shell/bridge/message.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using nlohmann::json;

void check_reply(std::string const& text, std::optional<std::uint64_t> id) {
    json const reply = json::parse(text, nullptr, /*allow_exceptions=*/false);
    fuzz::require(reply.is_object(), "the reply is a JSON object");
    fuzz::require(reply.size() == 3, "the reply holds id, ok and one of value or error");
    auto const found_id = reply.find("id");
    fuzz::require(found_id != reply.end(), "the reply has an id");
    if (id)
        fuzz::require(found_id->is_number_unsigned() && found_id->get<std::uint64_t>() == *id,
                      "the reply echoes the request's id exactly");
    else
        fuzz::require(found_id->is_null(), "a reply without a readable id has a null id");
    auto const ok = reply.find("ok");
    fuzz::require(ok != reply.end() && ok->is_boolean(), "the reply says whether it succeeded");
    if (ok->get<bool>())
        fuzz::require(reply.contains("value"), "a success carries a value");
    else
        fuzz::require(reply.contains("error") && reply["error"].is_string(),
                      "a failure carries an error text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    auto message = shell::bridge::parse_message(text);
    if (message) {
        // Echoing the page's own arguments puts page-supplied JSON through the reply writer.
        check_reply(shell::bridge::reply_text(message->id, message->payload), message->id);
    } else {
        auto const& error = message.error();
        check_reply(shell::bridge::reply_text(error.id, std::unexpected(error.message)), error.id);
    }
    return 0;
}
