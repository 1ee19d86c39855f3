/*
 * Queues JSON values from native code on channels tied to one web view each, and hands them to
 * pages through the fetch command. Native code calls open with a web view label to get a random
 * identifier, then queues values with send. The page passes that identifier to fetch to drain the
 * queue. One mutex guards the channel map for all three calls.
 */
#include "shell/plugins/channel.hpp"

#include "shell/key.hpp"

#include <utility>

namespace shell::plugins {

namespace {

// One answer for an unknown identifier and for another web view's channel, so that a page
// cannot probe which channels exist.
constexpr std::string_view unknown_channel = "no such channel";

} // namespace

std::optional<CallResult> ChannelPlugin::invoke(App&, std::string_view command,
                                                BridgeCall const& request) {
    // Returning nothing, rather than an error, marks the command as one this plug-in does not
    // have.
    if (command != "fetch")
        return std::nullopt;
    return fetch(request);
}

CallResult ChannelPlugin::fetch(BridgeCall const& request) {
    std::string const* id = nullptr;
    // A missing `id` and one that is not a JSON string both leave `id` null.
    if (auto field = request.payload.find("id"); field != request.payload.end())
        id = field->get_ptr<std::string const*>();
    if (!id)
        return std::unexpected(std::string("fetch needs the channel's identifier as `id`"));
    std::lock_guard lock(m_mutex);
    auto it = m_channels.find(*id);
    if (it == m_channels.end() || it->second.webview_label != request.caller.webview_label)
        return std::unexpected(std::string(unknown_channel));
    nlohmann::json values = nlohmann::json::array();
    for (auto& value : it->second.queued)
        values.push_back(std::move(value));
    // Fetch drains the queue, so the next fetch returns only values sent after this one; an empty
    // queue yields an empty array.
    it->second.queued.clear();
    return values;
}

std::string ChannelPlugin::open(std::string webview_label) {
    std::lock_guard lock(m_mutex);
    auto id = m_key_source();
    // Draws again on a collision, so an existing channel is never replaced.
    while (m_channels.contains(id))
        id = m_key_source();
    m_channels.emplace(id, Channel{std::move(webview_label), {}});
    return id;
}

bool ChannelPlugin::send(std::string_view id, nlohmann::json value) {
    std::lock_guard lock(m_mutex);
    auto it = m_channels.find(id);
    if (it == m_channels.end())
        return false;
    it->second.queued.push_back(std::move(value));
    return true;
}

std::unique_ptr<Plugin> make_channel_plugin() {
    return std::make_unique<ChannelPlugin>(&random_key);
}

ChannelPlugin* channel_plugin(PluginStore& plugins) {
    auto lock = plugins.lock();
    return dynamic_cast<ChannelPlugin*>(plugins.find(lock, channel_plugin_name));
}

} // namespace shell::plugins
