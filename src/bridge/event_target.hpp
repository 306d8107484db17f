#pragma once

// Who an event is for, and which event names a page may use.

#include <string>
#include <string_view>

#include "bridge/reply.hpp"
#include "platform/result.hpp"

namespace parvane::bridge {

struct EventTarget {
  enum class Kind { any, any_label, app, window, webview, webview_window };
  Kind kind = Kind::any;
  std::string label;  // for every kind but any and app

  friend bool operator==(const EventTarget&, const EventTarget&) = default;
};

// From {"kind": "Any" | "AnyLabel" | "App" | "Window" | "Webview" | "WebviewWindow",
// "label": "..."}; the label is required for the labelled kinds.
Result<EventTarget> parse_event_target(const Json& value);
Json event_target_json(const EventTarget& target);

// Whether an event sent to `sent_to` reaches a listener registered for `listening`. Either side
// "any" reaches everything; "any label" reaches every labelled kind with that label; a window
// and a web view of the same label are both reached by their "web view window".
bool event_target_matches(const EventTarget& listening, const EventTarget& sent_to);

// Names are limited to ASCII letters, digits, "-", "/", ":" and "_", because the host writes
// them into evaluated script.
Result<void> validate_event_name(std::string_view name);

}  // namespace parvane::bridge
