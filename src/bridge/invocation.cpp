/*
 * Ties a handler's requests to its caller: resources and channels are taken by the sender's label,
 * so a handler never has to name the web view it serves.
 */
#include "bridge/invocation.hpp"

namespace parvane::bridge {

std::shared_ptr<ResourceTable> Invocation::resources() const {
  return services->resources.of(sender.webview_label);
}

Channel Invocation::open_channel(CallbackId callback) const {
  return Channel(ChannelTarget{.pages = services->pages,
                               .queue = services->channel_data,
                               .webview_label = sender.webview_label,
                               .callback = callback,
                               .document = sender.document});
}

std::optional<std::string_view> Invocation::header(std::string_view name) const {
  // The first match wins when a name occurs twice.
  for (const auto& [key, value] : headers) {
    if (appdef::header_name_equals(key, name)) {
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace parvane::bridge
