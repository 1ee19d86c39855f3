#include "shell/plugins/channel.hpp"

namespace shell::plugins {

namespace {

class ChannelPlugin final : public Plugin {
public:
    std::string_view name() const noexcept override { return "channel"; }
    std::optional<InvokeResult> invoke(App&, std::string_view, InvokeRequest const&) override {
        return std::nullopt;
    }
};

} // namespace

std::unique_ptr<Plugin> make_channel_plugin() { return std::make_unique<ChannelPlugin>(); }

} // namespace shell::plugins
