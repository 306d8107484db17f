/*
 * Turns the text of a posted message into a ParsedCall in two passes over the same text. The first
 * checks size, then prefix and key, then walks the fixed members with a cursor, so only the
 * command's own string literal goes to the JSON parser. The second parses the message as a whole
 * and adds payload, headers and the custom-protocol flag to the call. The caller judges the call
 * between the two, so the second leaves the command and the ids alone.
 */
#include "bridge/bridge_message_parser.hpp"

#include <sodium.h>

#include <charconv>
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

RefusedCall refused(const Error& error) {
  return RefusedCall{.status = 500, .text = error.message()};
}

std::string member_name(std::string_view name) {
  return "`" + std::string(name) + "`";
}

// Walks the fixed prefix of a message, one member at a time, without parsing what follows it.
class HeadCursor {
 public:
  explicit HeadCursor(std::string_view text) : rest_(text) {}

  // Moves past `literal` only on a match; a mismatch consumes nothing, so next_member can still
  // look at what stands there instead.
  bool take(std::string_view literal) {
    if (!rest_.starts_with(literal)) {
      return false;
    }
    rest_.remove_prefix(literal.size());
    return true;
  }

  // `,"<name>":`, the start of the member that must come next after `previous`.
  Result<void> next_member(std::string_view name, std::string_view previous) {
    // The comparison is byte for byte, so a space after the comma or the colon already fails. From
    // `,"cmd":"x","callback":7` it leaves `"x","callback":7`.
    if (take(",\"" + std::string(name) + "\":")) {
      return {};
    }
    if (rest_.starts_with('}')) {
      return invalid("missing member " + member_name(name));
    }
    return invalid("member " + member_name(name) + " must follow member " + member_name(previous));
  }

  // A JSON string of at most kMaxMessageCommandBytes as written, decoded.
  Result<std::string> command() {
    const Error not_text = invalid("member `cmd` must be a string");
    if (!rest_.starts_with('"')) {
      return not_text;
    }
    // The closing quote, within the bound; escapes are skipped, never decoded here.
    const std::string_view window = rest_.substr(0, kMaxMessageCommandBytes + 2);
    // The two extra bytes in the window are the quotes: a name of exactly 1024 bytes has its
    // closing quote at index 1025, the window's last.
    std::optional<std::size_t> end;
    // Starts behind the opening quote. In `"a\"b"` the backslash at 2 skips the quote at 3, and
    // the end is found at 5.
    for (std::size_t at = 1; at < window.size() && !end; ++at) {
      if (window[at] == '\\') {
        ++at;
      } else if (window[at] == '"') {
        end = at;
      }
    }
    if (!end) {
      return window.size() == kMaxMessageCommandBytes + 2
                 ? invalid("member `cmd` is longer than " +
                           std::to_string(kMaxMessageCommandBytes) + " bytes")
                 : not_text;
    }
    Result<Json> decoded = parse_json(rest_.substr(0, *end + 1));
    if (!decoded || !decoded->is_string()) {
      return not_text;
    }
    rest_.remove_prefix(*end + 1);
    return decoded->get<std::string>();
  }

  // An unsigned 32-bit integer in plain decimal.
  Result<CallbackId> callback_id(std::string_view name) {
    const std::size_t digits = rest_.find_first_not_of("0123456789");
    const std::size_t length = digits == std::string_view::npos ? rest_.size() : digits;
    CallbackId id = 0;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + length, id);
    const bool ends_member =
        length < rest_.size() && (rest_[length] == ',' || rest_[length] == '}');
    // `0` is accepted and `07` is not, as in JSON. `7.5` fails because the digits stop at a point,
    // and too large a value fails through from_chars. The delimiter is checked but left in place,
    // since next_member expects the comma.
    if (length == 0 || error != std::errc() || (length > 1 && rest_.front() == '0') ||
        !ends_member) {
      return invalid("member " + member_name(name) + " must be an unsigned 32-bit integer");
    }
    rest_.remove_prefix(length);
    return id;
  }

 private:
  std::string_view rest_;
};

// Absent or null options leave the call as it is. `headers` may be null too, but
// `customProtocolIpcBlocked`, when present, must be a boolean.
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
  // Four characters give three bytes; the extra three cover what the division cuts off. Eight
  // characters get nine bytes of room and need at most six.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  // With no characters to ignore and no end pointer, libsodium fails on a character outside the
  // alphabet, such as a line break, rather than stopping there; this variant also demands the
  // padding. `AQID` gives the bytes 1, 2, 3.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                        text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return invalid("member `" + std::string(names::kRawPayloadMember) + "` must be Base64");
  }
  bytes.resize(length);
  return Reply(Bytes{std::move(bytes)});
}

// Expects the cursor right behind the key's closing quote. The first failure ends the walk, and
// whatever follows the error id stays unread.
Result<ParsedCall> read_head_members(HeadCursor& cursor) {
  ParsedCall call;
  PARVANE_TRY(cursor.next_member("cmd", names::kInvokeKeyMember));
  PARVANE_TRY_ASSIGN(call.command, cursor.command());
  PARVANE_TRY(cursor.next_member("callback", "cmd"));
  PARVANE_TRY_ASSIGN(call.callback, cursor.callback_id("callback"));
  PARVANE_TRY(cursor.next_member("error", "callback"));
  PARVANE_TRY_ASSIGN(call.error, cursor.callback_id("error"));
  return call;
}

}  // namespace

CallReading read_bridge_message_head(std::string_view text, const InvokeKey& key) {
  if (text.size() > kMaxMessageBytes) {
    return RefusedCall{.status = 413, .text = too_large_text(text.size())};
  }
  // Keys are Z85, which has no quote or backslash, so the key is the text up to the next quote.
  const std::string prefix = "{\"" + std::string(names::kInvokeKeyMember) + "\":\"";
  constexpr std::size_t kLongestKey = 64;
  // One character more than the longest key, for its closing quote. A text without the prefix
  // gives an empty view and so ends in the same refusal as an overlong key.
  const std::string_view after_prefix =
      text.starts_with(prefix) ? text.substr(prefix.size(), kLongestKey + 1) : std::string_view();
  const std::size_t key_end = after_prefix.find('"');
  if (key_end == std::string_view::npos) {
    return refused(
        invalid("it must begin with the member `" + std::string(names::kInvokeKeyMember) + "`"));
  }
  const std::string_view received = after_prefix.substr(0, key_end);
  if (!key.matches(received)) {
    return WrongInvokeKey{};
  }
  HeadCursor cursor(text.substr(prefix.size() + key_end + 1));
  Result<ParsedCall> call = read_head_members(cursor);
  if (!call) {
    return refused(call.error());
  }
  call->invoke_key = std::string(received);
  return std::move(call).value();
}

Result<void> read_bridge_message_body(std::string_view text, ParsedCall& call,
                                      bool payload_wanted) {
  const std::initializer_list<std::string_view> payload_members = {"payload",
                                                                   names::kRawPayloadMember};
  // Only here must the text as a whole be valid JSON: the head check does not notice a broken
  // tail.
  PARVANE_TRY_ASSIGN(Json message,
                     payload_wanted ? parse_json(text) : parse_json_without(text, payload_members));
  if (!message.is_object()) {
    return invalid("expected a JSON object");
  }
  if (payload_wanted) {
    // The raw-payload member wins when both are there. A `payload` of null counts as present; only
    // its absence is an error.
    if (const auto raw = message.find(names::kRawPayloadMember); raw != message.end()) {
      PARVANE_TRY_ASSIGN(call.payload, raw_payload(*raw));
    } else if (const auto payload = message.find("payload"); payload != message.end()) {
      call.payload = std::move(*payload);
    } else {
      return invalid("missing member `payload`");
    }
  }
  return read_options(message, call);
}

}  // namespace parvane::bridge
