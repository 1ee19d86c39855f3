#include "context/asset_source.hpp"

#include <benchmark/benchmark.h>

namespace {

tolvane::AssetSource shipped_source() {
    return tolvane::AssetSource(tolvane::EmbeddedAssets{tolvane::embedded_asset_table,
                                                        tolvane::embedded_global_hashes,
                                                        tolvane::embedded_page_hashes});
}

// One request as the local origin makes it: the lookup, then for a hit a full decode.
void get(benchmark::State& state, std::string_view path) {
    auto const source = shipped_source();
    for (auto _ : state) {
        auto page = source.get(path);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK_CAPTURE(get, index_page, std::string_view("/index.html"));
BENCHMARK_CAPTURE(get, missing_path, std::string_view("/missing.html"));

} // namespace
