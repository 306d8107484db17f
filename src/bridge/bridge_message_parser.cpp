#include "bridge/bridge_message_parser.hpp"

#include <limits>

#include "bridge/role_names.hpp"

namespace parvane::bridge {
namespace {

Error invalid(std::string_view reason) {
  return Error("invalid bridge message: " + std::string(reason));
}

Result<const Json*> member(const Json& object, std::string_view name) {
  const auto found = object.find(name);
  if (found == object.end()) {
    return invalid("missing member `" + std::string(name) + "`");
  }
  return &*found;
}

Result<std::string> text_member(const Json& object, std::string_view name) {
  PARVANE_TRY_ASSIGN(const Json* value, member(object, name));
  if (!value->is_string()) {
    return invalid("member `" + std::string(name) + "` must be a string");
  }
  return value->get<std::string>();
}

Result<CallbackId> callback_member(const Json& object, std::string_view name) {
  PARVANE_TRY_ASSIGN(const Json* value, member(object, name));
  if (!value->is_number_unsigned() ||
      value->get<std::uint64_t>() > std::numeric_limits<CallbackId>::max()) {
    return invalid("member `" + std::string(name) + "` must be an unsigned 32-bit integer");
  }
  return value->get<CallbackId>();
}

Result<void> read_options(const Json& message, ParsedCall& call) {
  const auto options = message.find("options");
  if (options == message.end() || options->is_null()) {
    return {};
  }
  if (!options->is_object()) {
    return invalid("member `options` must be an object");
  }
  if (const auto blocked = options->find("customProtocolIpcBlocked"); blocked != options->end()) {
    if (!blocked->is_boolean()) {
      return invalid("member `options.customProtocolIpcBlocked` must be a boolean");
    }
    call.custom_protocol_blocked = blocked->get<bool>();
  }
  if (const auto headers = options->find("headers");
      headers != options->end() && !headers->is_null()) {
    if (!headers->is_object()) {
      return invalid("member `options.headers` must be an object");
    }
    for (const auto& [name, value] : headers->items()) {
      if (!value.is_string()) {
        return invalid("header `" + name + "` must be a string");
      }
      call.headers.emplace_back(name, value.get<std::string>());
    }
  }
  return {};
}

}  // namespace

Result<ParsedCall> parse_bridge_message(std::string_view text) {
  PARVANE_TRY_ASSIGN(Json message, parse_json(text));
  if (!message.is_object()) {
    return invalid("expected a JSON object");
  }
  ParsedCall call;
  PARVANE_TRY_ASSIGN(call.command, text_member(message, "cmd"));
  PARVANE_TRY_ASSIGN(call.callback, callback_member(message, "callback"));
  PARVANE_TRY_ASSIGN(call.error, callback_member(message, "error"));
  const auto payload = message.find("payload");
  if (payload == message.end()) {
    return invalid("missing member `payload`");
  }
  call.payload = std::move(*payload);
  PARVANE_TRY_ASSIGN(call.invoke_key, text_member(message, names::kInvokeKeyMember));
  PARVANE_TRY(read_options(message, call));
  return call;
}

}  // namespace parvane::bridge
