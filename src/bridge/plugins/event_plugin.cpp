/*
 * Connects the event commands to the event hub shared through the call's services. Each handler
 * reads its arguments, makes one hub call and turns the result into a reply, with an error from
 * either step going back to the page. The id that listening returns is what a page later passes to
 * stop listening.
 */
#include "bridge/arguments.hpp"
#include "bridge/plugins/builtin_plugins.hpp"

namespace parvane::bridge {
namespace {

Result<EventTarget> target_argument(const Invocation& call) {
  // Read as raw JSON first, so that a missing target and a malformed one fail separately; the
  // parser's message is then reported under the argument's name.
  PARVANE_TRY_ASSIGN(const Json target, required_argument<Json>(call, "target"));
  Result<EventTarget> parsed = parse_event_target(target);
  if (!parsed) {
    return detail::invalid_argument(call, "target", parsed.error().message());
  }
  return parsed;
}

// The payload may be left out; it then reaches listeners as null.
Result<Json> payload_argument(const Invocation& call) {
  PARVANE_TRY_ASSIGN(std::optional<Json> payload, optional_argument<Json>(call, "payload"));
  return payload.value_or(Json(nullptr));
}

}  // namespace

void add_event_commands(Bridge& bridge) {
  CommandRouter& commands = bridge.commands();
  commands.add_immediate("event", "listen", [](const Invocation& call) -> Result<Reply> {
    PARVANE_TRY_ASSIGN(const std::string event, required_argument<std::string>(call, "event"));
    PARVANE_TRY_ASSIGN(const EventTarget target, target_argument(call));
    // This is a bare callback id, not a channel as in the app plug-in's listener command.
    PARVANE_TRY_ASSIGN(const CallbackId handler, required_argument<CallbackId>(call, "handler"));
    // The label comes from the sender, so the listener is registered for the calling web view,
    // whatever target it names.
    PARVANE_TRY_ASSIGN(const ListenerId id, call.services->events.listen(call.sender.webview_label,
                                                                         event, target, handler));
    return Reply(Json(id));
  });
  commands.add_immediate("event", "unlisten", [](const Invocation& call) -> Result<Reply> {
    PARVANE_TRY_ASSIGN(const std::string event, required_argument<std::string>(call, "event"));
    PARVANE_TRY_ASSIGN(const ListenerId id, required_argument<ListenerId>(call, "eventId"));
    // The hub gets the caller's label and the event name along with the id, not the id alone.
    PARVANE_TRY(call.services->events.unlisten(call.sender.webview_label, event, id));
    return Reply(Json(nullptr));
  });
  commands.add_immediate("event", "emit", [](const Invocation& call) -> Result<Reply> {
    PARVANE_TRY_ASSIGN(const std::string event, required_argument<std::string>(call, "event"));
    PARVANE_TRY_ASSIGN(const Json payload, payload_argument(call));
    // No sender label is passed on, so the hub is not told which web view emitted the event.
    PARVANE_TRY(call.services->events.emit_event(event, payload));
    return Reply(Json(nullptr));
  });
  commands.add_immediate("event", "emit_to", [](const Invocation& call) -> Result<Reply> {
    // A target that cannot be parsed ends the call here, before anything is emitted.
    PARVANE_TRY_ASSIGN(const EventTarget target, target_argument(call));
    PARVANE_TRY_ASSIGN(const std::string event, required_argument<std::string>(call, "event"));
    PARVANE_TRY_ASSIGN(const Json payload, payload_argument(call));
    PARVANE_TRY(call.services->events.emit_event_to(target, event, payload));
    return Reply(Json(nullptr));
  });
}

}  // namespace parvane::bridge
