#include <charconv>

#include "bridge/plugins/builtin_plugins.hpp"
#include "bridge/role_names.hpp"

namespace parvane::bridge {

void add_channel_commands(Bridge& bridge) {
  bridge.commands().add_immediate(
      names::kChannelPlugin, "fetch", [](const Invocation& call) -> Result<Reply> {
        const std::optional<std::string_view> header = call.header(names::kChannelIdHeader);
        if (!header) {
          return Error("missing channel id header");
        }
        std::uint32_t id = 0;
        const auto [end, error] =
            std::from_chars(header->data(), header->data() + header->size(), id);
        if (header->empty() || error != std::errc() || end != header->data() + header->size()) {
          return Error("data not found");
        }
        return call.services->channel_data->take(call.sender.webview_label, id);
      });
}

}  // namespace parvane::bridge
