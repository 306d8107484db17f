#pragma once

// The host side of the bridge between page script and the shell: it reads calls from the
// command endpoint and the message channel, drops those without the invoke key, checks the rest
// against the permission set by their sender and command alone, reads the payload only of those
// it lets through, hands them to the plug-ins' handlers and delivers the answers.
// Held by the application as managed state; plug-ins add their commands to commands() while
// the application is built, and the transport calls the entry points (see web_engine_seam.hpp).

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "appdef/authorize_invocation.hpp"
#include "appdef/permission_set.hpp"
#include "appdef/platform_descriptor.hpp"
#include "bridge/command_router.hpp"
#include "bridge/invocation.hpp"
#include "bridge/invoke_key.hpp"
#include "bridge/log_limiter.hpp"
#include "bridge/parsed_call.hpp"
#include "bridge/web_engine_seam.hpp"

namespace parvane::bridge {

struct BridgeSettings {
  appdef::PermissionSet permissions;
  const appdef::PlatformDescriptor& platform;
  InvokeKey invoke_key;
  // Where lines for the shell's error output go; standard error unless a test takes them.
  std::function<void(std::string_view)> error_output;
};

class Bridge {
 public:
  explicit Bridge(BridgeSettings settings);

  // Until a transport connects, scripts for pages are dropped: no page exists yet.
  void connect_pages(std::shared_ptr<PageHost> pages);

  CommandRouter& commands() { return commands_; }
  BridgeServices& services() { return *services_; }
  // For the transport script that pages receive; nothing else may read it.
  const InvokeKey& invoke_key() const { return settings_.invoke_key; }
  const appdef::PlatformDescriptor& platform() const { return settings_.platform; }
  const appdef::PermissionSet& permissions() const { return settings_.permissions; }

  void serve_bridge_request(BridgeRequest request, HttpResponder responder);
  void handle_bridge_message(BridgeMessage message);
  // Forgets the web view's listeners, resources and unfetched channel data, then runs the
  // plug-ins' own clean-ups.
  void webview_destroyed(std::string_view webview_label);
  // Writes a line about something refused to a page (a navigation, a call) to the error output,
  // through the one limiter that every such line passes, so that no page can flood the output;
  // `kind` names what was refused, and each kind has its own budget within it.
  void log_refusal(std::string_view kind, std::string line);
  // For a plug-in that keeps per-web-view records of its own. Add while the application is
  // built.
  void on_webview_destroyed(std::function<void(std::string_view)> cleanup);

 private:
  class PageRelay;

  // A call that the permission set and the command table let through, with its handler.
  struct JudgedCall {
    appdef::AuthorizedCall authorized;
    const CommandHandler* handler = nullptr;
  };

  void log_wrong_key(std::string_view transport, std::string_view command);
  // Decides on a call by its sender and its command's name alone, before anything it carries
  // is read; the refusal's text when it may not go ahead.
  Result<JudgedCall> judge(const ParsedCall& head, const PageSender& sender);
  void run(JudgedCall judged, ParsedCall call, PageSender sender, Responder::Sink reply);

  BridgeSettings settings_;
  std::shared_ptr<PageRelay> pages_;
  std::unique_ptr<BridgeServices> services_;
  CommandRouter commands_;
  std::vector<std::function<void(std::string_view)>> webview_cleanups_;
  // Refusals are logged, but a page must not be able to flood the shell's output with them.
  LogLimiter refusal_log_{10, std::chrono::seconds(1)};
};

// How a custom-scheme request's outcome goes back: always status 200, the outcome in the
// response-status header.
HttpResponse command_response(const CommandOutcome& outcome);

}  // namespace parvane::bridge
