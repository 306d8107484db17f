/*
 * Registers the "app" commands: fixed answers taken from the identity at registration, and a pair
 * that adds and removes page channels. The channels sit in one mutex-guarded store, grouped by the
 * calling web view's label. A channel leaves the store through the remove command or when its web
 * view is destroyed.
 */
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "bridge/arguments.hpp"
#include "bridge/plugins/builtin_plugins.hpp"

namespace parvane::bridge {
namespace {

// Channels that pages register for application-level notices. Desktop builds send none yet;
// keeping the channels means a page that registers one gets its end message when it goes.
class AppListeners {
 public:
  void add(const std::string& webview_label, std::string event, Channel channel) {
    const std::lock_guard lock(mutex_);
    listeners_[webview_label].push_back({std::move(event), std::move(channel)});
  }
  void remove(const std::string& webview_label, const std::string& event, CallbackId id) {
    const std::lock_guard lock(mutex_);
    // Event and id must both match, and every duplicate registration goes at once. Erasing
    // destroys the channels, so their end messages are sent while the mutex is held.
    std::erase_if(listeners_[webview_label], [&](const Listener& listener) {
      return listener.event == event && listener.channel.id() == id;
    });
  }
  void release(std::string_view webview_label) {
    const std::lock_guard lock(mutex_);
    // The map's default comparison is not transparent, so the lookup needs a std::string. A label
    // without listeners is ignored.
    listeners_.erase(std::string(webview_label));
  }

 private:
  struct Listener {
    std::string event;
    Channel channel;
  };
  std::mutex mutex_;
  std::map<std::string, std::vector<Listener>> listeners_;
};

}  // namespace

std::string_view framework_version() {
  return PARVANE_SHELL_VERSION;
}

void add_app_commands(Bridge& bridge, AppIdentity identity) {
  CommandRouter& commands = bridge.commands();
  // The handler captures its own copy of `value`, because it outlives `identity`; `commands` is
  // used only during registration.
  const auto answer = [&commands](std::string_view command, Json value) {
    commands.add_immediate("app", command,
                           [value](const Invocation&) -> Result<Reply> { return Reply(value); });
  };
  answer("name", identity.name);
  answer("version", identity.version);
  answer("identifier", identity.identifier);
  answer("bundle_type", identity.bundle_type ? Json(*identity.bundle_type) : Json(nullptr));
  answer("toolkit_version", std::string(framework_version()));
  answer("supports_multiple_windows", true);

  // Shared by both handlers and the destruction hook, which keep the store alive after this
  // function returns.
  auto listeners = std::make_shared<AppListeners>();
  commands.add_immediate(
      "app", "register_listener", [listeners](const Invocation& call) -> Result<Reply> {
        // The event is read before the channel is opened, so a call without a valid event creates
        // no channel and sends no end message.
        PARVANE_TRY_ASSIGN(std::string event, required_argument<std::string>(call, "event"));
        PARVANE_TRY_ASSIGN(Channel handler, channel_argument(call, "handler"));
        listeners->add(call.sender.webview_label, std::move(event), std::move(handler));
        return Reply(Json(nullptr));
      });
  commands.add_immediate(
      "app", "remove_listener", [listeners](const Invocation& call) -> Result<Reply> {
        PARVANE_TRY_ASSIGN(const std::string event, required_argument<std::string>(call, "event"));
        PARVANE_TRY_ASSIGN(const CallbackId id, required_argument<CallbackId>(call, "channelId"));
        // The label comes from the sender, not the arguments, so a page can remove only its own
        // web view's channels.
        listeners->remove(call.sender.webview_label, event, id);
        return Reply(Json(nullptr));
      });
  bridge.on_webview_destroyed([listeners](std::string_view label) { listeners->release(label); });
}

}  // namespace parvane::bridge
