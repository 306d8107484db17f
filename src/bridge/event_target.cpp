/*
 * Converts event targets between JSON and their typed form, decides which listeners a target
 * reaches, and checks event names. One name table serves both directions of the conversion, so
 * what is written can be read back. Matching is symmetrical: swapping the listener's target and
 * the event's target gives the same answer.
 */
#include "bridge/event_target.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace parvane::bridge {
namespace {

using Kind = EventTarget::Kind;

// Every Kind needs an entry here, because event_target_json uses the search result without testing
// for the end. The names are compared exactly, case included.
constexpr std::array<std::pair<std::string_view, Kind>, 6> kKindNames{{
    {"Any", Kind::any},
    {"AnyLabel", Kind::any_label},
    {"App", Kind::app},
    {"Window", Kind::window},
    {"Webview", Kind::webview},
    {"WebviewWindow", Kind::webview_window},
}};

bool is_labelled(Kind kind) {
  return kind != Kind::any && kind != Kind::app;
}

}  // namespace

Result<EventTarget> parse_event_target(const Json& value) {
  // The order matters: the value must be an object and hold the member before it may be indexed.
  if (!value.is_object() || !value.contains("kind") || !value["kind"].is_string()) {
    return Error("invalid event target: expected an object with a string member `kind`");
  }
  const std::string& kind_name = value["kind"].get_ref<const std::string&>();
  const auto kind = std::find_if(kKindNames.begin(), kKindNames.end(),
                                 [&](const auto& entry) { return entry.first == kind_name; });
  if (kind == kKindNames.end()) {
    return Error("invalid event target: unknown kind `" + kind_name + "`");
  }
  EventTarget target{.kind = kind->second};
  // A label sent along with `Any` or `App` is ignored, not refused.
  if (is_labelled(target.kind)) {
    if (!value.contains("label") || !value["label"].is_string()) {
      return Error("invalid event target: kind `" + kind_name + "` needs a string member `label`");
    }
    target.label = value["label"].get<std::string>();
  }
  return target;
}

Json event_target_json(const EventTarget& target) {
  const auto kind = std::find_if(kKindNames.begin(), kKindNames.end(),
                                 [&](const auto& entry) { return entry.second == target.kind; });
  Json json = {{"kind", kind->first}};
  if (is_labelled(target.kind)) {
    json["label"] = target.label;
  }
  return json;
}

bool event_target_matches(const EventTarget& listening, const EventTarget& sent_to) {
  if (listening.kind == Kind::any || sent_to.kind == Kind::any) {
    return true;
  }
  // At least one side is `app` here, since `any` was handled above. So `app` meets only `app`,
  // whatever label the other side has.
  if (!is_labelled(listening.kind) || !is_labelled(sent_to.kind)) {
    return listening.kind == sent_to.kind;
  }
  if (listening.label != sent_to.label) {
    return false;
  }
  // Tried in both directions below. For the label `main`, a webview_window listener gets an event
  // sent to the window, and a window listener one sent to the webview_window. A window and a
  // webview do not reach each other, as neither covers the other.
  const auto covers = [](Kind broad, Kind narrow) {
    return broad == Kind::any_label ||
           (broad == Kind::webview_window && (narrow == Kind::window || narrow == Kind::webview));
  };
  return listening.kind == sent_to.kind || covers(listening.kind, sent_to.kind) ||
         covers(sent_to.kind, listening.kind);
}

Result<void> validate_event_name(std::string_view name) {
  const bool valid = std::all_of(name.begin(), name.end(), [](char c) {
    // std::isalnum follows the C locale in force and may accept bytes above ASCII, so the 0x80
    // bound keeps the set fixed.
    return (std::isalnum(static_cast<unsigned char>(c)) != 0 &&
            static_cast<unsigned char>(c) < 0x80) ||
           c == '-' || c == '/' || c == ':' || c == '_';
  });
  if (!valid) {
    return Error("only alphanumeric, '-', '/', ':', '_' permitted for event names: " +
                 std::string(name));
  }
  return {};
}

}  // namespace parvane::bridge
