// The native side of one script-bridge call, without the web view: the isolated script's
// message text in, the reply text out, as the GTK back end hands it over.

#include "shell/bridge/handler.hpp"
#include "tests/shell/app_fixture.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

std::string message_text(std::string const& key, std::string_view origin) {
    nlohmann::json request{{"id", 7}, {"cmd", "plugin:window|title"}, {"args", nullptr}};
    return nlohmann::json{{"key", key},
                          {"origin", origin},
                          {"location_origin", origin},
                          {"ancestors", nlohmann::json::array()},
                          {"url", std::string(origin) + "/index.html"},
                          {"request", request.dump()}}
        .dump();
}

void one_call(benchmark::State& state, std::string_view origin) {
    auto app = tolvane::test::build_app();
    tolvane::test::FakeWindow window("main");
    auto const text = message_text(app->bridge().invocation_key(), origin);
    for (auto _ : state) {
        auto reply = shell::bridge::handle_message(app->bridge(), window, text);
        benchmark::DoNotOptimize(reply);
    }
}
// `plugin:window|title` from a local page, which runs it, and from a remote page, refused.
BENCHMARK_CAPTURE(one_call, local_window_title, std::string_view("app://localhost"));
BENCHMARK_CAPTURE(one_call, remote_window_title, std::string_view("https://tolvane.com"));

} // namespace
