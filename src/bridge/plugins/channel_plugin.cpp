/*
 * Answers the channel fetch command with queued data, found by the id in a request header.
 */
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
        // The label and document come from the call's sender, not from its arguments, so the
        // caller cannot name another page's.
        return call.services->channel_data->take(
            {.webview_label = call.sender.webview_label, .document = call.sender.document},
            *header);
      });
}

}  // namespace parvane::bridge
