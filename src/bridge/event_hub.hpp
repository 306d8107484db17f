#pragma once

// The shell's record of the pages' event listeners, and delivery of events to them. The page
// keeps its own store of the same listeners (written by the listen script), which maps a
// listener id to the callback that runs; the shell only needs to know which web views listen
// to what, to evaluate one delivery script in each.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "bridge/event_target.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge/web_engine_seam.hpp"

namespace parvane::bridge {

using ListenerId = std::uint32_t;

class EventHub {
 public:
  explicit EventHub(std::shared_ptr<PageHost> pages) : pages_(std::move(pages)) {}

  // Records the listener, registers it in the page's store and returns its id.
  Result<ListenerId> listen(std::string_view webview_label, std::string_view event,
                            const EventTarget& target, CallbackId handler);
  // Forgets the listener and unregisters its callback in the page. Unknown ids are ignored:
  // the page may already have removed it on its side.
  Result<void> unlisten(std::string_view webview_label, std::string_view event, ListenerId id);

  // To every listener of `event`.
  Result<void> emit_event(std::string_view event, const Json& payload);
  // To the listeners of `event` that `target` reaches.
  Result<void> emit_event_to(const EventTarget& target, std::string_view event,
                             const Json& payload);

  void release_webview(std::string_view webview_label);
  std::size_t listener_count() const;

 private:
  struct Listener {
    std::string webview_label;
    std::string event;
    EventTarget target;
  };

  std::shared_ptr<PageHost> pages_;
  mutable std::mutex mutex_;
  ListenerId next_id_ = 1;
  std::map<ListenerId, Listener> listeners_;
};

// The scripts, also used by the page-side unlisten of the event plug-in.
std::string listen_script(std::string_view event, ListenerId id, const EventTarget& target,
                          CallbackId handler);
std::string unlisten_script(std::string_view event, ListenerId id);
std::string emit_script(std::string_view event, const Json& payload,
                        const std::vector<ListenerId>& ids);

}  // namespace parvane::bridge
