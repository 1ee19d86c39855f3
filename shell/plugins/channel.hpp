#pragma once

#include "shell/plugin.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace shell::plugins {

inline constexpr std::string_view channel_plugin_name = "channel";
/// The full name of the data-fetch command, which every page may call.
inline constexpr std::string_view channel_fetch_command = "plugin:channel|fetch";

/// Data channels from native code to one web view. Each channel carries an identifier from the
/// system's random source; a web view can fetch only from channels opened for it.
class ChannelPlugin final : public Plugin {
public:
    /// `key_source` makes the channels' identifiers.
    explicit ChannelPlugin(std::function<std::string()> key_source)
        : m_key_source(std::move(key_source)) {}

    std::string_view name() const noexcept override { return channel_plugin_name; }
    /// "fetch" with `{"id": <identifier>}`: the values queued on that channel since the last
    /// fetch, in order, as an array.
    std::optional<CallResult> invoke(App& app, std::string_view command,
                                     BridgeCall const& request) override;

    /// Opens a channel for the web view labelled `webview_label` and returns its identifier.
    std::string open(std::string webview_label);
    /// Queues `value` on the channel `id`; false when there is no such channel.
    bool send(std::string_view id, nlohmann::json value);

private:
    struct Channel {
        std::string webview_label;
        std::vector<nlohmann::json> queued;
    };

    CallResult fetch(BridgeCall const& request);

    std::function<std::string()> m_key_source;
    std::mutex m_mutex;
    std::map<std::string, Channel, std::less<>> m_channels;
};

/// The channel plug-in, with identifiers from the system's random source.
std::unique_ptr<Plugin> make_channel_plugin();

/// The channel plug-in of `plugins`, if it is registered there.
ChannelPlugin* channel_plugin(PluginStore& plugins);

} // namespace shell::plugins
