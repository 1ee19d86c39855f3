#pragma once

#include "shell/bridge_call.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class App;

/// A named group of script-bridge commands ("plugin:<name>|<command>").
class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const noexcept = 0;
    /// Called once when the plug-in is registered and again in the final pass over the store,
    /// each time with the store's lock held: it must not reach the plug-in store.
    virtual std::expected<void, std::string> initialize(App& app, nlohmann::json const& config);
    /// The command's answer, or nothing when the plug-in has no command of that name.
    virtual std::optional<CallResult> invoke(App& app, std::string_view command,
                                             BridgeCall const& request) = 0;
};

/// The registered plug-ins, in registration order, behind one lock.
// Locked because plug-ins and their commands may reach the store from threads of their own.
class PluginStore {
public:
    using Lock = std::unique_lock<std::mutex>;

    Lock lock() { return Lock(m_mutex); }
    void push(Lock const&, std::unique_ptr<Plugin> plugin) {
        m_plugins.push_back(std::move(plugin));
    }
    std::vector<std::unique_ptr<Plugin>> const& plugins(Lock const&) const { return m_plugins; }
    Plugin* find(Lock const&, std::string_view name) const;

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
};

} // namespace shell
