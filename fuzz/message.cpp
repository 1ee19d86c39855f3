// Any text a frame's isolated script could post, through the shell's whole message handling
// over the program's real grant, gets exactly one well-formed reply: it carries the request's
// id whenever the parser could read one, that id is one the page holds exactly, and a caller
// that is not on the local origin is never answered with success (but for the channel fetch,
// which needs no grant).
#include "fuzz/app.hpp"
#include "fuzz/check.hpp"

#include "shell/bridge/handler.hpp"
#include "shell/bridge/message.hpp"
#include "shell/plugins/channel.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using nlohmann::json;

/// Whether the reply is well-formed and says the call succeeded.
bool check_reply(std::string const& text, std::optional<std::uint64_t> id) {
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
    if (!found_id->is_null())
        fuzz::require(found_id->get<std::uint64_t>() <= shell::bridge::max_id,
                      "a reply's id is one the page holds exactly");
    auto const ok = reply.find("ok");
    fuzz::require(ok != reply.end() && ok->is_boolean(), "the reply says whether it succeeded");
    if (ok->get<bool>())
        fuzz::require(reply.contains("value"), "a success carries a value");
    else
        fuzz::require(reply.contains("error") && reply["error"].is_string(),
                      "a failure carries an error text");
    return ok->get<bool>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    static tolvane::test::FakeWindow window("main");
    std::string const reply = shell::bridge::handle_message(fuzz::app().bridge(), window, text);

    // The parser alone tells what the reply must carry.
    auto const message = shell::bridge::parse_message(text);
    std::optional<std::uint64_t> const id = message ? message->id : message.error().id;
    bool const succeeded = check_reply(reply, id);
    if (succeeded)
        fuzz::require(message && (message->local ||
                                  message->command == shell::plugins::channel_fetch_command),
                      "a caller off the local origin is never granted a command");
    return 0;
}
