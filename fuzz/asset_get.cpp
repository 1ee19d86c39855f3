// Getting a stored asset gives exactly what a plain Brotli decode of its stored bytes gives: the
// decoded bytes of one complete stream and nothing after it, or absent.
#include "fuzz/check.hpp"

#include "context/asset_source.hpp"

#include <brotli/decode.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace {

// Stored assets are the program's own data, so no size limit guards them; the fuzzer skips
// inputs that decode to more than this rather than report them as running out of memory.
constexpr std::size_t decoded_limit = 64 << 20;

enum class Plain { Decoded, Absent, TooLarge };

Plain plain_decode(std::span<std::uint8_t const> stored, std::vector<std::uint8_t>& out) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
    fuzz::require(decoder != nullptr, "a decoder can be created");
    std::size_t available_in = stored.size();
    std::uint8_t const* next_in = stored.data();
    while (true) {
        std::size_t available_out = 0;
        auto const result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                          &available_out, nullptr, nullptr);
        std::size_t produced = 0;
        std::uint8_t const* bytes = BrotliDecoderTakeOutput(decoder.get(), &produced);
        out.insert(out.end(), bytes, bytes + produced);
        if (out.size() > decoded_limit)
            return Plain::TooLarge;
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            return available_in == 0 ? Plain::Decoded : Plain::Absent;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            continue;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        case BROTLI_DECODER_RESULT_ERROR:
            return Plain::Absent;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::span<std::uint8_t const> const stored(data, size);
    std::vector<std::uint8_t> expected;
    auto const plain = plain_decode(stored, expected);
    if (plain == Plain::TooLarge)
        return 0;

    // A one-entry table: every path hashes to position 0, where only the stored path matches.
    std::array<support::Displacement, 1> const displacements{{{0, 0}}};
    std::array<support::PhfEntry<std::span<std::uint8_t const>>, 1> const entries{
        {{"/index.html", stored}}};
    tolvane::AssetSource const source(tolvane::EmbeddedAssets{
        .assets = {.key = 0, .displacements = displacements, .entries = entries},
        .global_hashes = {},
        .page_hashes = {},
    });

    auto const got = source.get("/index.html");
    if (plain == Plain::Decoded)
        fuzz::require(got && *got == expected, "a complete stream gets its decoded bytes");
    else
        fuzz::require(!got, "a damaged, cut or overlong stream gets nothing");
    fuzz::require(!source.get("/other.html"), "a path not stored gets nothing");
    return 0;
}
