// Runs the program's start-up routine over other context inputs, so that tests can open the
// local origin in the real window or make one of the context builder's steps fail.
//   harness [--window-url=U] [--dev-url=U] [--version=V] [--window-pattern=P] [--allocate=N]
//           [--report-asset-table-thread]
// The last writes, when the start-up routine fills the asset table, the name of the thread that
// does it.

#include "src/lib.hpp"
#include "support/panic.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

tolvane::EmbeddedAssets report_asset_table_thread() {
    std::string line = "asset table filled on thread '";
    line += support::current_thread_name();
    line += "'\n";
    std::fputs(line.c_str(), stderr);
    return tolvane::embedded_assets();
}

} // namespace

int main(int argc, char** argv) {
    auto inputs = tolvane::shipped_inputs();
    tolvane::EmbeddedAssets (*fill_asset_table)() = &tolvane::embedded_assets;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg(argv[i]);
        auto take = [&](std::string_view flag, std::string_view& into) {
            if (!arg.starts_with(flag))
                return false;
            into = arg.substr(flag.size());
            return true;
        };
        std::string_view allocate;
        if (take("--window-url=", inputs.window_url) || take("--dev-url=", inputs.dev_url) ||
            take("--version=", inputs.version) || take("--window-pattern=", inputs.window_pattern))
            continue;
        if (arg == "--report-asset-table-thread") {
            fill_asset_table = &report_asset_table_thread;
            continue;
        }
        if (take("--allocate=", allocate)) {
            // The size is only known at run time, so the allocation really reaches operator new.
            auto* block = new char[std::strtoull(allocate.data(), nullptr, 10)];
            block[0] = 1;
            delete[] block;
        }
    }
    return support::run_main([&] { tolvane::run(inputs, fill_asset_table); });
}
