// A parsed address's text parses again to the same address: the text the shell keeps and
// loads names exactly what was checked.
#include "fuzz/check.hpp"

#include "shell/url.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    auto const url = shell::Url::parse(text);
    if (!url) {
        fuzz::require(!url.error().message.empty(), "a refusal says why");
        return 0;
    }
    auto const again = shell::Url::parse(url->str());
    fuzz::require(again.has_value(), "a parsed address's text parses");
    fuzz::require(*again == *url, "a parsed address's text parses to the same address");
    return 0;
}
