// The messages the bridge's isolated script posts: what counts as local, and the clear error
// for every malformed message.
#include "shell/bridge/message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nlohmann::json;
using shell::bridge::parse_message;

// Builds the page's request object; the defaults make a valid call, and each field is a `json` so
// that tests can put a wrong type in any slot.
json request(json id = 7, json cmd = "plugin:window|title", json args = {{"a", 1}}) {
    return json{{"id", std::move(id)}, {"cmd", std::move(cmd)}, {"args", std::move(args)}};
}

// Builds the outer message around a request that is already serialised text, so the request
// travels as a JSON string inside the message and is parsed a second time by `parse_message`.
json message(std::string origin = "app://localhost", std::string location = "app://localhost",
             std::vector<std::string> ancestors = {}, std::string request_text = request().dump()) {
    return json{{"key", "k"},
                {"origin", std::move(origin)},
                {"location_origin", std::move(location)},
                {"ancestors", std::move(ancestors)},
                {"url", "app://localhost/index.html"},
                {"request", std::move(request_text)}};
}

// With every default, the caller is the exact local origin with no ancestors, so the parse must
// succeed and count it as local.
TEST(BridgeMessage, reads_a_well_formed_call) {
    auto parsed = parse_message(message().dump());
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    EXPECT_EQ(parsed->id, 7u);
    EXPECT_EQ(parsed->command, "plugin:window|title");
    EXPECT_EQ(parsed->payload, (json{{"a", 1}}));
    EXPECT_EQ(parsed->invocation_key, "k");
    EXPECT_TRUE(parsed->local);
    EXPECT_EQ(parsed->url, "app://localhost/index.html");
}

// Local is an exact string match: a port, a trailing dot or slash, or a change of case in scheme
// or host each makes the caller non-local, and so does any non-local ancestor. A non-local caller
// still parses; only `local` changes.
TEST(BridgeMessage, counts_a_caller_local_only_when_it_and_every_ancestor_are_exactly_local) {
    struct Case {
        std::string origin;
        std::string location;
        std::vector<std::string> ancestors;
        bool local;
    };
    Case const cases[] = {
        {"app://localhost", "app://localhost", {}, true},
        {"app://localhost", "app://localhost", {"app://localhost", "app://localhost"}, true},
        {"app://localhost", "app://localhost", {"http://127.0.0.1:8000"}, false},
        {"app://localhost", "app://localhost", {"app://localhost", "https://tolvane.com"}, false},
        {"http://127.0.0.1:8000", "http://127.0.0.1:8000", {}, false},
        {"http://127.0.0.1:8000", "app://localhost", {}, false},
        // A sandboxed local frame, an about:blank frame.
        {"null", "app://localhost", {}, false},
        {"app://localhost", "null", {}, false},
        {"app://localhost:80", "app://localhost:80", {}, false},
        {"app://LOCALHOST", "app://LOCALHOST", {}, false},
        {"app://localhost.", "app://localhost.", {}, false},
        {"app://localhost/", "app://localhost/", {}, false},
        {"APP://localhost", "APP://localhost", {}, false},
        {"", "", {}, false},
    };
    for (auto const& c : cases) {
        // The trace names the failing row, since all rows share one assertion.
        SCOPED_TRACE(c.origin + " " + c.location + " " + json(c.ancestors).dump());
        auto parsed = parse_message(message(c.origin, c.location, c.ancestors).dump());
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->local, c.local);
    }
}

// The origin fields and the key are read only from the outer message; the same names inside the
// request text are ignored, so the caller stays non-local and the key stays "k".
TEST(BridgeMessage, ignores_origin_claims_inside_the_page_request) {
    auto forged = request();
    forged["origin"] = "app://localhost";
    forged["location_origin"] = "app://localhost";
    forged["ancestors"] = json::array();
    forged["key"] = "forged";
    auto parsed = parse_message(
        message("http://127.0.0.1:1", "http://127.0.0.1:1", {}, forged.dump()).dump());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_FALSE(parsed->local);
    EXPECT_EQ(parsed->invocation_key, "k");
}

TEST(BridgeMessage, reads_a_missing_or_mistyped_key_as_an_empty_one) {
    // A null `json` stands for a key that is absent, so it is erased rather than assigned.
    for (json key : {json(), json(5), json::array({"k"})}) {
        SCOPED_TRACE(key.dump());
        auto m = message();
        if (key.is_null())
            m.erase("key");
        else
            m["key"] = key;
        auto parsed = parse_message(m.dump());
        ASSERT_TRUE(parsed.has_value());
        // A key that is absent, a number or an array gives no error; it becomes the empty string
        // and the parse goes on.
        EXPECT_EQ(parsed->invocation_key, "");
    }
}

// Gives `depth` levels of nested empty arrays; `nested(3)` is "[[[]]]".
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(BridgeMessage, answers_malformed_messages_with_a_clear_error) {
    // Applies one change to the default message and serialises it, so each case differs from a
    // valid message in just that change.
    auto with = [](auto change) {
        auto m = message();
        change(m);
        return m.dump();
    };
    struct Case {
        std::string text;
        // The request id the error carries; it stays empty until the request's `id` has been read,
        // which is why only the `cmd` and origin cases expect 7.
        std::optional<std::uint64_t> id;
        std::string error;
    };
    std::string const prefix = "malformed bridge message: ";
    // The same surrogate wording serves errors in the message itself and in the request text, with
    // only the leading subject differing.
    std::string const lone_surrogate =
        "not valid JSON: a string holds half of a UTF-16 surrogate pair";
    // The text of `max_message_size + 1` spaces would also be invalid JSON, yet it yields the
    // length error, so length is checked before parsing. `{"a":` wrapped around `nested(64)` is 65
    // levels, one more than allowed. `1 << 53` is 9007199254740992, one above the limit named in
    // the error.
    Case const cases[] = {
        {"", std::nullopt, "the message is not valid JSON"},
        {"not json", std::nullopt, "the message is not valid JSON"},
        {"[1]", std::nullopt, "the message is not a JSON object"},
        {"\"text\"", std::nullopt, "the message is not a JSON object"},
        // Halves of surrogate pairs without the other half, as JSON.stringify writes them.
        {"{\"request\":\"\\ud800\"}", std::nullopt, "the message is " + lone_surrogate},
        {"{\"request\":\"a\\udc00\"}", std::nullopt, "the message is " + lone_surrogate},
        {"{\"request\":\"\\uD800\\u0041\"}", std::nullopt, "the message is " + lone_surrogate},
        {"{\"request\":\"\\ud800", std::nullopt, "the message is " + lone_surrogate},
        {"{\"request\":\"\\\\ud800\" x}", std::nullopt, "the message is not valid JSON"},
        {with([](json& m) { m["request"] = R"({"id":7,"cmd":"\ud800"})"; }), std::nullopt,
         "the request is " + lone_surrogate},
        {std::string(shell::bridge::max_message_size + 1, ' '), std::nullopt,
         "longer than 1048576 bytes"},
        {"{\"a\":" + nested(100000) + "}", std::nullopt,
         "the message is nested deeper than 64 levels"},
        {with([](json& m) { m.erase("request"); }), std::nullopt, "no request text"},
        {with([](json& m) { m["request"] = request(); }), std::nullopt, "no request text"},
        {with([](json& m) { m["request"] = "{"; }), std::nullopt, "the request is not valid JSON"},
        {with([](json& m) { m["request"] = "[]"; }), std::nullopt,
         "the request is not a JSON object"},
        // The request object is one level, its arguments the other 64.
        {with([](json& m) { m["request"] = request(7, "c", json::parse(nested(64))).dump(); }),
         std::nullopt, "the request is nested deeper than 64 levels"},
        {"{\"a\":" + nested(64) + "}", std::nullopt, "the message is nested deeper than 64 levels"},
        {with([](json& m) { m["request"] = request(json(std::uint64_t{1} << 53)).dump(); }),
         std::nullopt, "the request's `id` is larger than 9007199254740991"},
        {with([](json& m) { m["request"] = R"({"id":18446744073709551615,"cmd":"c"})"; }),
         std::nullopt, "the request's `id` is larger than 9007199254740991"},
        {with([](json& m) {
             // A request with a command but no `id` at all.
             m["request"] = json{{"cmd", "c"}}.dump();
         }),
         std::nullopt, "the request has no unsigned integer `id`"},
        {with([](json& m) { m["request"] = request(-1).dump(); }), std::nullopt,
         "the request has no unsigned integer `id`"},
        {with([](json& m) { m["request"] = request(1.5).dump(); }), std::nullopt,
         "the request has no unsigned integer `id`"},
        {with([](json& m) { m["request"] = request("7").dump(); }), std::nullopt,
         "the request has no unsigned integer `id`"},
        {with([](json& m) { m["request"] = request(7, 3).dump(); }), 7,
         "the request has no command name `cmd`"},
        {with([](json& m) { m["request"] = request(7, "").dump(); }), 7,
         "the request has no command name `cmd`"},
        {with([](json& m) { m.erase("origin"); }), 7, "the caller's origin is missing"},
        {with([](json& m) { m["location_origin"] = 1; }), 7, "the caller's origin is missing"},
        {with([](json& m) { m.erase("url"); }), 7, "the caller's origin is missing"},
        {with([](json& m) { m["ancestors"] = "app://localhost"; }), 7,
         "the caller's origin is missing"},
        {with([](json& m) { m["ancestors"] = json::array({1}); }), 7,
         "an ancestor origin is not a string"},
    };
    // Every case must fail with the shared prefix plus its own wording, and with exactly the
    // expected id.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 120));
        auto parsed = parse_message(c.text);
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error().message, prefix + c.error);
        EXPECT_EQ(parsed.error().id, c.id);
    }
}

// The limits themselves are accepted: 64 levels of nesting, the largest id a page holds
// exactly, and a surrogate pair that is whole.
TEST(BridgeMessage, accepts_what_lies_exactly_at_its_limits) {
    // The request object counts one level and `nested(63)` adds 63, exactly 64.
    auto deepest = message();
    deepest["request"] = request(7, "c", json::parse(nested(63))).dump();
    deepest["ancestors"] = json::array();
    std::string outer = deepest.dump();
    // Inserts before the closing brace, so the outer object (1) plus `nested(63)` reaches 64
    // levels beside the request's own 64.
    outer.insert(outer.size() - 1, ",\"deep\":" + nested(63));
    auto parsed = parse_message(outer);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;

    auto largest = message();
    // `max_id` itself is accepted, and it is the 9007199254740991 that the next check expects.
    largest["request"] = request(json(shell::bridge::max_id)).dump();
    parsed = parse_message(largest.dump());
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    EXPECT_EQ(parsed->id, 9007199254740991u);
    // The reply built for that id still holds it exactly once parsed back.
    EXPECT_EQ(json::parse(shell::bridge::reply_text(parsed->id, json(1)))["id"],
              json(9007199254740991u));

    auto pair = message();
    // A high half followed by its low half is whole, so the command comes out as the pair's single
    // four-byte UTF-8 character.
    pair["request"] = R"({"id":1,"cmd":"\ud83d\ude00"})";
    parsed = parse_message(pair.dump());
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    EXPECT_EQ(parsed->command, "\xf0\x9f\x98\x80");
}

// Absent `args`, null `args` and an empty object all give an empty-object payload. The origin "a"
// makes the caller non-local, which does not hinder the parse.
TEST(BridgeMessage, takes_absent_or_null_arguments_as_an_empty_object) {
    auto absent = request(1, "c");
    absent.erase("args");
    for (auto const& r : {absent, request(1, "c", nullptr), request(1, "c", json::object())}) {
        SCOPED_TRACE(r.dump());
        auto parsed = parse_message(message("a", "a", {}, r.dump()).dump());
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->payload, json::object());
    }
}

// A success reply carries `ok` true and `value`; a failure carries `ok` false and `error`, and a
// missing id is written as null.
TEST(BridgeMessage, replies_by_request_id) {
    EXPECT_EQ(json::parse(shell::bridge::reply_text(3, json("Tolvane"))),
              (json{{"id", 3}, {"ok", true}, {"value", "Tolvane"}}));
    EXPECT_EQ(
        json::parse(shell::bridge::reply_text(std::nullopt, std::unexpected(std::string("no")))),
        (json{{"id", nullptr}, {"ok", false}, {"error", "no"}}));
    // Answers that are not valid UTF-8 still make a reply.
    auto reply = json::parse(shell::bridge::reply_text(1, json(std::string("a\xff"))));
    // The byte that is not UTF-8 does not stop the reply from being written; it still parses as
    // JSON with `ok` true.
    EXPECT_TRUE(reply["ok"].get<bool>());
}

} // namespace
