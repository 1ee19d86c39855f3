// Dispatch over the program's real grant: a page that is not on the local origin never reaches
// a granted command, whatever it names or sends, and a call without the run's key reaches
// nothing at all.
//
// The input is one flag character, a command line and the arguments' JSON text:
//   flags '0'..'?': bit 0 local caller, bit 1 the run's key (else the first bytes of the
//   arguments), bit 2 the window "main", bit 3 a document address on the local origin
//   command: a full name, or "#<n>" for the n-th granted command
#include "fuzz/app.hpp"
#include "fuzz/check.hpp"

#include "shell/acl/authority.hpp"
#include "shell/bridge/dispatch.hpp"
#include "shell/plugins/channel.hpp"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string granted_command(shell::acl::RuntimeAuthority const& authority, std::string_view n) {
    std::size_t index = 0;
    std::from_chars(n.data(), n.data() + n.size(), index);
    auto const& allowed = authority.grant().allowed_commands;
    fuzz::require(!allowed.empty(), "the grant allows commands");
    auto it = allowed.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(index % allowed.size()));
    return it->first;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string_view input(reinterpret_cast<char const*>(data), size);
    unsigned const flags = static_cast<unsigned char>(input.front());
    input.remove_prefix(1);
    auto const line_end = input.find('\n');
    std::string_view command = input.substr(0, line_end);
    std::string_view const args =
        line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);

    auto& app = fuzz::app();
    auto const& authority = app.context().runtime_authority;
    std::string const name = command.starts_with('#')
                                 ? granted_command(authority, command.substr(1))
                                 : std::string(command);
    bool const local = (flags & 1) != 0;
    std::string const key =
        (flags & 2) != 0 ? app.bridge().invocation_key() : std::string(args.substr(0, 16));
    // Whatever the fuzzer learns to write, only the run's key counts as the right one.
    bool const right_key = !key.empty() && key == app.bridge().invocation_key();
    tolvane::test::FakeWindow window((flags & 4) != 0 ? "main" : "other");
    // The address never makes a caller local; only the origins the bridge read do.
    std::string const url = (flags & 8) != 0 ? "app://localhost/" : "https://tolvane.com/?app=1";

    shell::BridgeCall const request{
        .command = name,
        .payload = nlohmann::json::parse(args, nullptr, /*allow_exceptions=*/false),
        .invocation_key = key,
        .caller =
            shell::Caller{
                .window_label = window.label(),
                .webview_label = window.label(),
                .local = local,
                .url = url,
            },
        .window = &window,
    };
    auto const result = app.bridge().call(request);

    if (!right_key) {
        fuzz::require(!result && result.error() == shell::bridge::invalid_invocation_key,
                      "a call without the run's key is turned away first");
        return 0;
    }
    if (!local && name != shell::plugins::channel_fetch_command) {
        fuzz::require(!authority.check(name, request.caller), "a remote caller is never granted");
        fuzz::require(!result && result.error() == shell::acl::not_allowed(name),
                      "a remote call is refused by the access check");
    }
    return 0;
}
