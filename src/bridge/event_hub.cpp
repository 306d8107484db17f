/*
 * Matches events with the listeners that pages have registered, and reaches the pages purely
 * through evaluated script. Listening and unlistening change the shell's record first and then the
 * page's store, linked by the listener id. Emitting picks the matching ids from the record and
 * hands them to the page's delivery function. The mutex covers only the record and is released
 * before a script is evaluated, so a page host that calls back into the hub cannot deadlock on it.
 */
#include "bridge/event_hub.hpp"

#include <vector>

#include "bridge/role_names.hpp"

namespace parvane::bridge {
namespace {

std::string js_string(std::string_view text) {
  return json_text(Json(text));
}

// A script string in single quotes, the way the delivery script is written. Event names are
// checked to hold no quote or control character before they get here; escaping them anyway
// keeps a name from ever ending the string early.
std::string js_single_quoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\\' || c == '\'') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      // A control byte becomes a two-digit escape: a line feed, 0x0a, is written as `\x0a`.
      quoted += "\\x";
      quoted += kHex[(c >> 4) & 0xF];
      quoted += kHex[c & 0xF];
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace

// The stores are created without a prototype, so an event named `constructor` does not find an
// inherited member. The entry is defined as configurable because the unlisten script deletes it,
// which a property made by defineProperty would otherwise not allow. Handler and id are numbers
// and go in unquoted; the texts go in as JSON.
std::string listen_script(std::string_view event, ListenerId id, const EventTarget& target,
                          CallbackId handler) {
  return "(function () { const name = " + js_string(names::kListenersObject) +
         "; if (window[name] === undefined) { window[name] = Object.create(null); } "
         "const store = window[name]; const event = " +
         js_string(event) +
         "; if (store[event] === undefined) { store[event] = Object.create(null); } "
         "Object.defineProperty(store[event], " +
         std::to_string(id) + ", { value: { target: " + json_text(event_target_json(target)) +
         ", handlerId: " + std::to_string(handler) + " }, configurable: true }); })()";
}

// Each step tolerates a missing store, event or id, so running the script twice does nothing the
// second time. The callback id is read from the page's own entry, as the shell does not record it.
std::string unlisten_script(std::string_view event, ListenerId id) {
  return "(function () { const store = window[" + js_string(names::kListenersObject) +
         "]; const listeners = store && store[" + js_string(event) +
         "]; const listener = listeners && listeners[" + std::to_string(id) +
         "]; if (listener) { delete listeners[" + std::to_string(id) + "]; window." +
         std::string(names::kBridgeObject) + ".unregisterCallback(listener.handlerId); } })()";
}

// A page that has no delivery function skips the event without an error. The ids are passed along
// because the shell has already done the target matching.
std::string emit_script(std::string_view event, const Json& payload,
                        const std::vector<ListenerId>& ids) {
  return "(function () { const fn = window[" + js_single_quoted(names::kListenersFunction) +
         "]; fn && fn({event: " + js_single_quoted(event) + ", payload: " + json_text(payload) +
         "}, " + json_text(Json(ids)) + ") })()";
}

Result<ListenerId> EventHub::listen(std::string_view webview_label, std::string_view event,
                                    const EventTarget& target, CallbackId handler) {
  // The name is checked before an id is spent or anything is recorded, so a refused name leaves no
  // trace on either side.
  PARVANE_TRY(validate_event_name(event));
  ListenerId id = 0;
  {
    const std::lock_guard lock(mutex_);
    // Taken under the lock so that concurrent calls get different ids; the first one is 1.
    id = next_id_++;
    listeners_.emplace(id, Listener{std::string(webview_label), std::string(event), target});
  }
  pages_->eval_in_page(webview_label, listen_script(event, id, target, handler));
  return id;
}

Result<void> EventHub::unlisten(std::string_view webview_label, std::string_view event,
                                ListenerId id) {
  PARVANE_TRY(validate_event_name(event));
  {
    const std::lock_guard lock(mutex_);
    const auto found = listeners_.find(id);
    // The label must match, so a web view cannot remove another one's listener by naming its id.
    // The script below runs either way, but only in the calling web view.
    if (found != listeners_.end() && found->second.webview_label == webview_label) {
      listeners_.erase(found);
    }
  }
  pages_->eval_in_page(webview_label, unlisten_script(event, id));
  return {};
}

Result<void> EventHub::emit_event(std::string_view event, const Json& payload) {
  return emit_event_to(EventTarget{.kind = EventTarget::Kind::any}, event, payload);
}

Result<void> EventHub::emit_event_to(const EventTarget& target, std::string_view event,
                                     const Json& payload) {
  PARVANE_TRY(validate_event_name(event));
  // Grouping gives one script for each web view. With matching listeners 1 and 3 in `main` and 2
  // in `log`, `main` gets one script with [1,3] and `log` one with [2]; the map's order keeps the
  // ids ascending.
  std::map<std::string, std::vector<ListenerId>> per_webview;
  {
    const std::lock_guard lock(mutex_);
    for (const auto& [id, listener] : listeners_) {
      if (listener.event == event && event_target_matches(listener.target, target)) {
        per_webview[listener.webview_label].push_back(id);
      }
    }
  }
  for (const auto& [webview_label, ids] : per_webview) {
    pages_->eval_in_page(webview_label, emit_script(event, payload, ids));
  }
  return {};
}

// Clears only the shell's record and evaluates nothing, so it does not need the page to be there
// still.
void EventHub::release_webview(std::string_view webview_label) {
  const std::lock_guard lock(mutex_);
  std::erase_if(listeners_,
                [&](const auto& entry) { return entry.second.webview_label == webview_label; });
}

std::size_t EventHub::listener_count() const {
  const std::lock_guard lock(mutex_);
  return listeners_.size();
}

}  // namespace parvane::bridge
