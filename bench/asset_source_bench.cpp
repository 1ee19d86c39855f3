#include "context/asset_source.hpp"

#include <benchmark/benchmark.h>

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

} // namespace
