// Gets "/index.html" from the shipped asset source with malloc failing after a given number of
// calls (the preloaded fail_malloc shim), and says how it went.
//   asset_get_probe <calls>
// Exit 0: the page came back whole; 1: it came back absent; 2: the shim is not loaded.

#include "context/asset_source.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    auto* symbol = dlsym(RTLD_DEFAULT, "fail_malloc_after");
    if (!symbol) {
        std::fputs("asset_get_probe: the fail_malloc shim is not preloaded\n", stderr);
        return 2;
    }
    auto* fail_malloc_after = reinterpret_cast<void (*)(long)>(symbol);
    long const calls = std::strtol(argv[1], nullptr, 10);

    tolvane::AssetSource const source(tolvane::embedded_assets());
    fail_malloc_after(calls);
    auto const page = source.get("/index.html");
    fail_malloc_after(-1);
    if (!page) {
        std::fputs("absent\n", stderr);
        return 1;
    }
    return page->empty() ? 1 : 0;
}
