/*
 * Turns a command request into the head of a call and, as a separate step, its payload. The head
 * reader collects command, key, origin and callback ids, stops at the first one that fails, and
 * compares the key only when all are there. The payload reader works out the media type again,
 * takes the body out of the request under a size cap and lets the type choose between raw bytes
 * and JSON. Since it empties the request, it can run only once, and the request must be kept until
 * then.
 */
#include "bridge/bridge_request_parser.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "appdef/percent_decoding.hpp"
#include "bridge/message_limits.hpp"
#include "bridge/role_names.hpp"
#include "framework/url_parts.hpp"
#include "platform/text.hpp"

namespace parvane::bridge {
namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";
constexpr std::string_view kJson = "application/json";

std::string command_from_url(std::string_view url) {
  std::string path;
  if (Result<framework::UrlParts> parts = framework::parse_url(url)) {
    path = parts->path;
  } else {
    // An address that does not parse still yields a command: the text before any query or
    // fragment, or the whole text when it has neither.
    path = std::string(url.substr(0, url.find_first_of("?#")));
  }
  // One slash goes before decoding, so "/a%2Fb" becomes "a/b", and an encoded slash at the very
  // start stays part of the name.
  if (path.starts_with('/')) {
    path.erase(0, 1);
  }
  return appdef::percent_decode_lossy(path);
}

bool is_token_char(char c) {
  // The cast is needed because isalnum is undefined for negative values, which a signed char gives
  // for bytes from 0x80 up. The set is that of an HTTP token.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char);
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// The lower-case "type/subtype" of a media type; its parameters are not needed.
Result<std::string> media_type_essence(std::string_view value) {
  // " Application/JSON; charset=utf-8" is cut to "Application/JSON" here and lowered below.
  // Without a semicolon, find gives npos and the whole value is kept.
  const std::string_view essence = trim(value.substr(0, value.find(';')));
  const std::size_t slash = essence.find('/');
  // Both halves must be non-empty tokens. A second slash is refused too, since "/" is no token
  // character: "a/b/c" fails on "b/c".
  if (slash == std::string_view::npos || !is_token(essence.substr(0, slash)) ||
      !is_token(essence.substr(slash + 1))) {
    return Error("unknown content type");
  }
  std::string lower(essence);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Header values from the engine are bytes; only visible text counts as a string.
bool is_header_text(std::string_view value) {
  // Tab passes, as do bytes from 0x80 up when they form valid UTF-8. Without the cast, a signed
  // char would make those bytes negative and so count them as control characters.
  return text::is_valid_utf8(value) && std::none_of(value.begin(), value.end(), [](char c) {
           return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f;
         });
}

Result<std::string> text_header(const BridgeRequest& request, std::string_view name) {
  const std::optional<std::string_view> value = request.header(name);
  if (!value) {
    return Error("missing " + std::string(name) + " header");
  }
  if (!is_header_text(*value)) {
    return Error(std::string(name) + " header value must be a string");
  }
  return std::string(*value);
}

Result<CallbackId> callback_header(const BridgeRequest& request, std::string_view name) {
  PARVANE_TRY_ASSIGN(const std::string text, text_header(request, name));
  CallbackId id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The whole value must be the number: "12" gives 12, while "12a" stops early, " 12" does not
  // start with a digit, and a number too large for the type sets the error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return Error(std::string(name) + " header value must be a numeric string");
  }
  return id;
}

Result<std::string> origin_header(const BridgeRequest& request) {
  const std::optional<std::string_view> value = request.header("Origin");
  if (!value) {
    return Error("missing Origin header");
  }
  if (!is_header_text(*value)) {
    return Error("Origin header value must be a string");
  }
  // Parsing serves only as a check; the caller gets the header's text as it was sent.
  if (!framework::parse_url(*value)) {
    return Error("Origin header is not a valid URL");
  }
  return std::string(*value);
}

// The request's media type, "application/octet-stream" when it names none.
Result<std::string> request_content_type(const BridgeRequest& request) {
  // Only an absent header falls back to raw bytes; one that is present but empty has no slash and
  // is refused.
  return media_type_essence(request.header("Content-Type").value_or(kOctetStream));
}

Result<Reply> request_body(std::string_view content_type, std::string&& body) {
  if (content_type == kOctetStream) {
    return Reply(Bytes{std::move(body)});
  }
  if (content_type == kJson) {
    // An empty body counts as an object without members, so a command without arguments needs no
    // body.
    if (body.empty()) {
      return Reply(Json::object());
    }
    PARVANE_TRY_ASSIGN(Json parsed, parse_json(body));
    return Reply(std::move(parsed));
  }
  return Error("content type " + std::string(content_type) + " is not implemented");
}

// Everything a request says in its address and headers.
Result<ParsedCall> read_head(const BridgeRequest& request) {
  ParsedCall call;
  call.command = command_from_url(request.url);
  // Run only for its error, so that a malformed type is refused before the key header is looked
  // at. A well-formed but unsupported one, such as "text/plain", passes here and is refused when
  // the body is read.
  PARVANE_TRY(request_content_type(request));
  PARVANE_TRY_ASSIGN(call.invoke_key, text_header(request, names::kInvokeKeyHeader));
  PARVANE_TRY_ASSIGN(call.page_url, origin_header(request));
  PARVANE_TRY_ASSIGN(call.callback, callback_header(request, names::kCallbackHeader));
  PARVANE_TRY_ASSIGN(call.error, callback_header(request, names::kErrorHeader));
  // Copied, not moved: the payload step still looks up Content-Type in the request.
  call.headers = request.headers;
  return call;
}

}  // namespace

CallReading read_bridge_request_head(const BridgeRequest& request, const InvokeKey& key) {
  Result<ParsedCall> call = read_head(request);
  if (!call) {
    return RefusedCall{.status = 500, .text = call.error().message()};
  }
  // A head that failed above is answered with its own text and never gets here, so a wrong key is
  // reported only for a complete head.
  if (!key.matches(call->invoke_key)) {
    return WrongInvokeKey{.command = std::move(call->command)};
  }
  return std::move(call).value();
}

std::variant<Reply, RefusedCall> read_bridge_request_payload(BridgeRequest& request) {
  Result<std::string> content_type = request_content_type(request);
  if (!content_type) {
    return RefusedCall{.status = 500, .text = content_type.error().message()};
  }
  framework::BodyRead body = request.take_body(kMaxMessageBytes);
  // Tested before the bytes, so that an oversized body is answered with 413 and not with the 500
  // for an unreadable one. The text is given the limit plus one, the smallest size that is too
  // large, not the body's real size.
  if (body.too_large) {
    return RefusedCall{.status = 413, .text = too_large_text(kMaxMessageBytes + 1)};
  }
  if (!body.bytes) {
    return RefusedCall{.status = 500, .text = "the request body could not be read"};
  }
  Result<Reply> payload = request_body(*content_type, std::move(*body.bytes));
  if (!payload) {
    return RefusedCall{.status = 500, .text = payload.error().message()};
  }
  return std::move(payload).value();
}

}  // namespace parvane::bridge
