#include "context/asset_source.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include <brotli/decode.h>

#include "support/alloc.hpp"

namespace tolvane {
namespace {

constexpr std::size_t work_buffer_size = 4096;

using Decoder = std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)>;

// The decoder's own memory comes from the program's allocator: running out of it ends the
// process like any other failed allocation, rather than passing for a damaged stream.
void* decoder_allocate(void*, std::size_t size) { return support::allocate(size); }
void decoder_free(void*, void* block) { std::free(block); }

// Decodes exactly one complete stream; a damaged stream, one that ends before the decoder is
// done, or one followed by further bytes gives nothing.
std::optional<std::vector<std::uint8_t>> decode(std::span<std::uint8_t const> stored) {
    Decoder decoder(BrotliDecoderCreateInstance(decoder_allocate, decoder_free, nullptr),
                    BrotliDecoderDestroyInstance);
    if (!decoder)
        return std::nullopt;

    std::vector<std::uint8_t> output;
    output.reserve(stored.size());
    auto input_buffer = std::make_unique<std::array<std::uint8_t, work_buffer_size>>();
    auto output_buffer = std::make_unique<std::array<std::uint8_t, work_buffer_size>>();
    std::size_t consumed = 0;
    std::size_t available_in = 0;
    std::uint8_t const* next_in = input_buffer->data();

    while (true) {
        std::size_t available_out = output_buffer->size();
        std::uint8_t* next_out = output_buffer->data();
        auto const result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                          &available_out, &next_out, nullptr);
        output.insert(output.end(), output_buffer->data(), next_out);
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            if (available_in != 0 || consumed != stored.size())
                return std::nullopt;
            return output;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT: {
            // The stored bytes are all there is: running out of them is an unexpected end.
            if (consumed == stored.size())
                return std::nullopt;
            std::size_t const count = std::min(work_buffer_size, stored.size() - consumed);
            std::copy_n(stored.begin() + static_cast<std::ptrdiff_t>(consumed), count,
                        input_buffer->begin());
            consumed += count;
            available_in = count;
            next_in = input_buffer->data();
            break;
        }
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            break;
        case BROTLI_DECODER_RESULT_ERROR:
            return std::nullopt;
        }
    }
}

} // namespace

void AssetSource::setup(shell::App&) {}

std::optional<std::vector<std::uint8_t>> AssetSource::get(std::string_view path) const {
    auto const* entry = m_assets.assets.find(path);
    if (!entry)
        return std::nullopt;
    return decode(entry->value);
}

std::vector<std::pair<std::string_view, std::span<std::uint8_t const>>> AssetSource::list() const {
    std::vector<std::pair<std::string_view, std::span<std::uint8_t const>>> pairs;
    pairs.reserve(m_assets.assets.entries.size());
    for (auto const& entry : m_assets.assets.entries)
        pairs.emplace_back(entry.key, entry.value);
    return pairs;
}

std::vector<shell::CspHash> AssetSource::csp_hashes(std::string_view path) const {
    std::vector<shell::CspHash> hashes(m_assets.global_hashes.begin(),
                                       m_assets.global_hashes.end());
    if (auto const* page = m_assets.page_hashes.find(path))
        hashes.insert(hashes.end(), page->value.begin(), page->value.end());
    return hashes;
}

} // namespace tolvane
