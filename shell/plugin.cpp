/*
 * Default plug-in initialization that always succeeds, and name lookup in the plug-in store.
 */
#include "shell/plugin.hpp"

namespace shell {

std::expected<void, std::string> Plugin::initialize(App&, nlohmann::json const&) { return {}; }

Plugin* PluginStore::find(Lock const&, std::string_view name) const {
    // Linear scan, so the earliest registered match wins.
    for (auto const& plugin : m_plugins)
        if (plugin->name() == name)
            return plugin.get();
    return nullptr;
}

} // namespace shell
