#pragma once

#include "shell/plugin.hpp"

#include <memory>

namespace shell::plugins {

/// The plug-in for data channels between native code and one web view.
std::unique_ptr<Plugin> make_channel_plugin();

} // namespace shell::plugins
