#include "bridge/arguments.hpp"

namespace parvane::bridge::detail {

const Json* find_argument(const Invocation& call, std::string_view key) {
  const Json* payload = std::get_if<Json>(&call.payload);
  if (payload == nullptr || !payload->is_object()) {
    return nullptr;
  }
  const auto found = payload->find(key);
  if (found == payload->end() || found->is_null()) {
    return nullptr;
  }
  return &*found;
}

Error missing_argument(const Invocation& call, std::string_view key) {
  return Error("command " + call.command + " missing required key " + std::string(key));
}

Error invalid_argument(const Invocation& call, std::string_view key, std::string_view reason) {
  return Error("invalid args `" + std::string(key) + "` for command `" + call.command +
               "`: " + std::string(reason));
}

}  // namespace parvane::bridge::detail

namespace parvane::bridge {

Result<CallbackId> channel_id_argument(const Invocation& call, std::string_view key) {
  const Json* value = detail::find_argument(call, key);
  if (value == nullptr) {
    return detail::missing_argument(call, key);
  }
  // A value of another JSON type is an argument of the wrong shape, refused like every other;
  // a text that names no channel has a refusal of its own.
  if (!value->is_string()) {
    return detail::invalid_argument(
        call, key, "expected a string in the `__CHANNEL__:ID` format, got " + json_text(*value));
  }
  return parse_channel_argument(*value);
}

Result<Channel> channel_argument(const Invocation& call, std::string_view key) {
  PARVANE_TRY_ASSIGN(const CallbackId id, channel_id_argument(call, key));
  return call.open_channel(id);
}

}  // namespace parvane::bridge
