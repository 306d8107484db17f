#pragma once

// One authorized command call, as its handler receives it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appdef/permission_set.hpp"
#include "appdef/platform_descriptor.hpp"
#include "bridge/channel.hpp"
#include "bridge/event_hub.hpp"
#include "bridge/reply.hpp"
#include "bridge/resource_table.hpp"
#include "bridge/responder.hpp"
#include "bridge/web_engine_seam.hpp"

namespace parvane::bridge {

// What the bridge offers every handler. Lives as long as the bridge.
struct BridgeServices {
  std::shared_ptr<PageHost> pages;
  std::shared_ptr<ChannelDataQueue> channel_data;
  EventHub events;
  ResourceTables resources;
  const appdef::PlatformDescriptor& platform;
};

struct Invocation {
  std::string key;      // "plugin:<plugin>|<command>", as sent
  std::string plugin;   // <plugin>
  std::string command;  // <command>
  Reply payload;        // the arguments: a JSON object as a rule, or raw bytes
  HttpHeaders headers;  // the request's headers, or the message's options.headers
  PageSender sender;
  std::vector<appdef::CommandGrant> grants;
  Responder responder;
  BridgeServices* services = nullptr;

  // The calling web view's resource table.
  std::shared_ptr<ResourceTable> resources() const;
  // A channel to callback `callback` in the calling web view.
  Channel open_channel(CallbackId callback) const;
  std::optional<std::string_view> header(std::string_view name) const;
};

}  // namespace parvane::bridge
