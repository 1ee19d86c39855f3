#include "shell/gtk/cpu_painting.hpp"

#include "shell/platform.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace shell::gtk::cpu_painting {

bool has_usable_render_node(std::filesystem::path const& folder) {
    std::error_code error;
    std::vector<std::filesystem::path> nodes;
    for (auto const& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().starts_with("renderD"))
            nodes.push_back(entry.path());
    // Lowest-numbered first, stopping at the first that opens: on a machine with two GPUs,
    // opening the second may wake it from sleep.
    std::ranges::sort(nodes);
    return std::ranges::any_of(nodes, [](std::filesystem::path const& node) {
        int const fd = open(node.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return false;
        close(fd);
        return true;
    });
}

std::optional<Setting> decide(bool usable_render_node,
                              std::function<bool(std::string_view)> const& is_set) {
    if (usable_render_node || std::ranges::any_of(user_switches, is_set))
        return std::nullopt;
    return switch_on;
}

void apply() {
    auto setting = decide(has_usable_render_node(), [](std::string_view name) {
        return std::getenv(std::string(name).c_str()) != nullptr;
    });
    if (!setting)
        return;
    // Refused, the engine paints as it does by default: worth a line, not a failed start.
    if (auto set =
            platform::set_environment(std::string(setting->name), std::string(setting->value));
        !set)
        std::fprintf(stderr, "warning: cannot switch on painting on the processor: %s\n",
                     set.error().c_str());
}

} // namespace shell::gtk::cpu_painting
