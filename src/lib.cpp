#include "src/lib.hpp"

#include "context/embedded_assets.hpp"
#include "shell/gtk/default_builder.hpp"
#include "support/panic.hpp"
#include "support/thread.hpp"

#include <cstdio>
#include <cstdlib>

namespace tolvane {

void run(ContextInputs const& inputs) {
    auto builder = shell::default_builder();
    support::ThreadOptions options{.name = "build-context", .stack_size = 0x800000};
    auto context_thread = support::spawn(
        std::move(options), [&inputs] { return build_context(embedded_assets(), inputs); });
    if (!context_thread)
        support::panic("unable to create thread with 8MiB stack: " +
                       describe(context_thread.error()));
    auto context = std::move(*context_thread).join();
    if (!context) {
        std::fputs("error: the generated application context panicked during its creation\n",
                   stderr);
        std::exit(101);
    }
    auto app = std::move(builder).build(std::move(*context));
    if (!app)
        support::panic("error while running the application: " + describe(app.error()));
    std::move(*app).run([](shell::App&, shell::RunEvent const&) {});
}

void run() { run(shipped_inputs()); }

} // namespace tolvane
