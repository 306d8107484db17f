/*
 * Builds the callbacks through which the framework reaches a Bridge. Asset requests are answered
 * straight from the shared table, while commands, messages, refused navigations and the end of a
 * web view are passed on to the Bridge's entry points. The callbacks share ownership of the assets
 * but only refer to the Bridge and its platform descriptor.
 */
#include "bridge/bridge_web_content.hpp"

#include <string>
#include <utility>

#include "appdef/app_origin_response.hpp"
#include "appdef/early_refusal.hpp"
#include "bridge/injected_scripts.hpp"
#include "bridge/message_limits.hpp"
#include "bridge/role_names.hpp"

namespace parvane::bridge {

framework::WebContentHandlers bridge_web_content(Bridge& bridge, WebContentOptions options) {
  const appdef::PlatformDescriptor& platform = bridge.platform();
  framework::WebContentHandlers content;
  content.schemes.emplace(std::string(appdef::kAppOriginScheme),
                          [assets = std::move(options.assets), &platform](
                              framework::WebRequest request, framework::WebResponder responder) {
                            std::move(responder).respond(
                                appdef::answer_app_origin_request(*assets, platform, request.url));
                          });
  content.schemes.emplace(
      std::string(appdef::kCommandScheme),
      [&bridge](framework::WebRequest request, framework::WebResponder responder) {
        bridge.serve_bridge_request(std::move(request), std::move(responder));
      });
  content.on_message = [&bridge](framework::WebMessage message) {
    bridge.handle_bridge_message(std::move(message));
  };
  // The same limit that the request parser sets for a body, so both transports accept equally
  // large calls.
  content.max_message_bytes = kMaxMessageBytes;
  // Worked out once, when the handlers are built, from the permissions as they stand then.
  content.early_refusals =
      appdef::early_refusal_rules(bridge.permissions(), platform, names::kChannelFetchCommand);
  content.scripts = [&bridge, &platform, freeze_prototype = options.freeze_prototype](
                        std::string_view window_label, std::string_view webview_label) {
    return injected_scripts({.invoke_key = bridge.invoke_key(),
                             .platform = platform,
                             .freeze_prototype = freeze_prototype},
                            window_label, webview_label);
  };
  content.on_refusal = [&bridge](std::string line) {
    bridge.log_refusal("navigation", std::move(line));
  };
  content.on_webview_destroyed = [&bridge](std::string_view label) {
    bridge.webview_destroyed(label);
  };
  return content;
}

}  // namespace parvane::bridge
