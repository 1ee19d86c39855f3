#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

// Painting on the processor where the machine has no GPU. Without a usable render node every GL
// path of the engine runs in software; the engine's CPU painting draws the same pages, 3-D
// transforms included, in less memory (measured on WebKitGTK 2.50.6). Its switches are private
// environment variables of the engine, read by its web process, so they live here and nowhere
// else; recheck them when the engine's version changes.
namespace shell::gtk::cpu_painting {

/// An environment variable and its value.
struct Setting {
    std::string_view name;
    std::string_view value;
};

/// What switches the engine's CPU painting on.
inline constexpr Setting switch_on{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"};

/// The engine's painting switches a user may set; when any of them is set, the user's choice
/// stands and none is touched.
inline constexpr std::string_view user_switches[] = {
    "WEBKIT_SKIA_ENABLE_CPU_RENDERING",
    "WEBKIT_SKIA_GPU_PAINTING_THREADS",
};

/// Whether `folder` holds a render node (`renderD*`) that this process can open for reading and
/// writing, as the engine needs to paint on the GPU.
bool has_usable_render_node(std::filesystem::path const& folder = "/dev/dri");

/// The setting to make: CPU painting when no render node is usable and the user set none of
/// the switches (`is_set` tells whether an environment variable is set), else nothing.
std::optional<Setting> decide(bool usable_render_node,
                              std::function<bool(std::string_view)> const& is_set);

/// Decides for this machine and this process's environment and makes the setting. Call it before
/// the toolkit starts, while the process has no other thread that could read the environment.
void apply();

} // namespace shell::gtk::cpu_painting
