#include "src/lib.hpp"

#include "context/recovery_pages.hpp"
#include "shell/gtk/default_builder.hpp"
#include "support/panic.hpp"
#include "support/thread.hpp"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace tolvane {

namespace {

constexpr std::size_t context_stack_size = std::size_t{8} * 1024 * 1024;

// Starts the context thread with the asset table moved into its closure. Its creation and every
// panic of the context builder are reported at `where`, the statement that starts the thread.
support::JoinHandle<shell::Context>
start_context_thread(support::ThreadOptions options, EmbeddedAssets assets,
                     ContextInputs const& inputs,
                     std::source_location where = std::source_location::current()) {
    auto thread = support::spawn(std::move(options), [assets, &inputs, where] {
        return build_context(assets, inputs, where);
    });
    if (!thread)
        support::panic("unable to create thread with 8MiB stack: " + describe(thread.error()),
                       where);
    return std::move(*thread);
}

// Builds the application; a failure is reported at `where`, the statement that builds it.
std::unique_ptr<shell::App>
build_app(shell::Builder builder, shell::Context context,
          std::source_location where = std::source_location::current()) {
    auto app = std::move(builder).build(std::move(context));
    if (!app)
        support::panic("error while running the application: " + describe(app.error()), where);
    return std::move(*app);
}

} // namespace

void run(ContextInputs const& inputs, EmbeddedAssets (*fill_asset_table)()) {
    auto builder = shell::default_builder();
    support::ThreadOptions options{.name = "build-context", .stack_size = context_stack_size};
    // Filled here, on the main thread; the record holds only references to constant data, so
    // passing it by value moves it.
    auto assets = fill_asset_table();
    auto context_thread = start_context_thread(std::move(options), assets, inputs);
    builder.set_recovery_pages(recovery_pages());
    auto context = std::move(context_thread).join();
    if (!context) {
        std::fputs("error: the generated application context panicked during its creation\n",
                   stderr);
        std::exit(101);
    }
    auto app = build_app(std::move(builder), std::move(*context));
    app->run([](shell::App&, shell::RunEvent const&) {});
}

void run() { run(shipped_inputs()); }

} // namespace tolvane
