#include "bridge/bridge_message_parser.hpp"

#include <sodium.h>

#include <limits>
#include <optional>
#include <string>

#include "bridge/message_limits.hpp"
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

// The raw bytes a message carries as Base64 in the raw-payload member.
Result<Reply> raw_payload(const Json& encoded) {
  if (!encoded.is_string()) {
    return invalid("member `" + std::string(names::kRawPayloadMember) + "` must be a string");
  }
  const std::string& text = encoded.get_ref<const std::string&>();
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                        text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return invalid("member `" + std::string(names::kRawPayloadMember) + "` must be Base64");
  }
  bytes.resize(length);
  return Reply(Bytes{std::move(bytes)});
}

Result<ParsedCall> parse_message(std::string_view text) {
  PARVANE_TRY_ASSIGN(Json message, parse_json(text));
  if (!message.is_object()) {
    return invalid("expected a JSON object");
  }
  ParsedCall call;
  PARVANE_TRY_ASSIGN(call.invoke_key, text_member(message, names::kInvokeKeyMember));
  PARVANE_TRY_ASSIGN(call.command, text_member(message, "cmd"));
  PARVANE_TRY_ASSIGN(call.callback, callback_member(message, "callback"));
  PARVANE_TRY_ASSIGN(call.error, callback_member(message, "error"));
  if (const auto raw = message.find(names::kRawPayloadMember); raw != message.end()) {
    PARVANE_TRY_ASSIGN(call.payload, raw_payload(*raw));
  } else if (const auto payload = message.find("payload"); payload != message.end()) {
    call.payload = std::move(*payload);
  } else {
    return invalid("missing member `payload`");
  }
  PARVANE_TRY(read_options(message, call));
  return call;
}

// The key that a message names in its first member, without parsing the rest. Keys are Z85,
// which has no quote or backslash, so the member's value is the text up to the next quote.
std::optional<std::string_view> leading_invoke_key(std::string_view text) {
  const std::string prefix = "{\"" + std::string(names::kInvokeKeyMember) + "\":\"";
  if (!text.starts_with(prefix)) {
    return std::nullopt;
  }
  constexpr std::size_t kLongestKey = 64;
  const std::string_view rest = text.substr(prefix.size(), kLongestKey + 1);
  const std::size_t end = rest.find('"');
  if (end == std::string_view::npos) {
    return std::nullopt;
  }
  return rest.substr(0, end);
}

}  // namespace

CallReading read_bridge_message(std::string_view text, const InvokeKey& key) {
  if (text.size() > kMaxMessageBytes) {
    return RefusedCall{.status = 413, .text = too_large_text(text.size())};
  }
  const std::optional<std::string_view> received = leading_invoke_key(text);
  if (!received) {
    return RefusedCall{.status = 500,
                       .text = "invalid bridge message: it must begin with the member `" +
                               std::string(names::kInvokeKeyMember) + "`"};
  }
  if (!key.matches(*received)) {
    return WrongInvokeKey{};
  }
  Result<ParsedCall> call = parse_message(text);
  if (!call) {
    return RefusedCall{.status = 500, .text = call.error().message()};
  }
  return std::move(call).value();
}

}  // namespace parvane::bridge
