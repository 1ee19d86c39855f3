#pragma once

#include "shell/bridge_call.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The messages between the bridge's isolated script and the native side.
//
// The isolated script posts one JSON text per call:
//   {"key": <invocation key>, "origin": self.origin, "location_origin": location.origin,
//    "ancestors": [location.ancestorOrigins...], "url": location.href, "request": <text>}
// where "request" is the page's own JSON text {"id": <integer>, "cmd": <name>, "args": <value>}.
// Only "request" comes from the page; everything else the isolated script reads itself.
// The native side answers every message with one JSON text:
//   {"id": <id or null>, "ok": true, "value": <value>} or {"id": ..., "ok": false, "error": <text>}
namespace shell::bridge {

/// The longest message the native side accepts, in bytes.
inline constexpr std::size_t max_message_size = 1 << 20;
/// The largest request id: the largest integer a page script holds exactly (2^53 - 1).
inline constexpr std::uint64_t max_id = (std::uint64_t{1} << 53) - 1;
/// The deepest nesting of arrays and objects accepted in a message or a request.
inline constexpr int max_nesting = 64;

/// One call as the isolated script reported it.
struct Message {
    std::uint64_t id;
    std::string command;
    nlohmann::json payload;
    std::string invocation_key;
    bool local;
    std::string url;
};

/// A message the native side cannot act on; `id` when the request's id could be read.
struct MessageError {
    std::optional<std::uint64_t> id;
    std::string message;
};
inline std::string describe(MessageError const& error) { return error.message; }

/// Whether a document counts as local: its origin and every ancestor's exactly the local origin.
bool is_local(std::string_view self_origin, std::string_view location_origin,
              std::span<std::string const> ancestors);

std::expected<Message, MessageError> parse_message(std::string_view text);

/// The answer to the call `id` (null when unknown).
std::string reply_text(std::optional<std::uint64_t> id, CallResult const& result);

} // namespace shell::bridge
