#include "context/asset_source.hpp"

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <vector>

namespace {

// One request as the local origin makes it: the lookup, then for a hit a full decode.
void get(benchmark::State& state, std::string_view path) {
    tolvane::AssetSource const source(tolvane::embedded_assets());
    for (auto _ : state) {
        auto page = source.get(path);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK_CAPTURE(get, index_page, std::string_view("/index.html"));
BENCHMARK_CAPTURE(get, missing_path, std::string_view("/missing.html"));

// The floor for a hit: Brotli's one-call decoder on the same stored bytes, into a buffer of the
// known decoded size, with no lookup.
void plain_brotli_decode(benchmark::State& state) {
    tolvane::AssetSource const source(tolvane::embedded_assets());
    auto const stored = source.list().front().second;
    std::size_t const decoded_size = source.get("/index.html")->size();
    for (auto _ : state) {
        std::vector<std::uint8_t> out(decoded_size);
        std::size_t size = out.size();
        auto result = BrotliDecoderDecompress(stored.size(), stored.data(), &size, out.data());
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(plain_brotli_decode);

} // namespace
