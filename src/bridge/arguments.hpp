#pragma once

// Reading a command's arguments, members of one JSON object with camel-case names. A missing
// required member fails with "command <command> missing required key <key>"; a member of the
// wrong JSON type with "invalid args `<key>` for command `<command>`: <reason>". An optional
// member may be absent or null.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "bridge/channel.hpp"
#include "bridge/invocation.hpp"

namespace parvane::bridge {

namespace detail {

// The member `key`, or null when it is absent, null, or the payload is not an object.
const Json* find_argument(const Invocation& call, std::string_view key);
Error missing_argument(const Invocation& call, std::string_view key);
Error invalid_argument(const Invocation& call, std::string_view key, std::string_view reason);

template <class T>
Result<T> convert_argument(const Invocation& call, std::string_view key, const Json& value) {
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    // The reader would wrap a negative number or cut a fraction; arguments must fit exactly.
    const bool fits =
        value.is_number_integer() &&
        (value.is_number_unsigned()
             ? std::cmp_less_equal(value.get<std::uint64_t>(), std::numeric_limits<T>::max())
             : std::in_range<T>(value.get<std::int64_t>()));
    if (!fits) {
      return invalid_argument(
          call, key,
          std::string(std::is_signed_v<T> ? "expected a signed " : "expected an unsigned ") +
              std::to_string(sizeof(T) * 8) + "-bit integer, got " + json_text(value));
    }
    return value.get<T>();
  } else {
    try {
      return value.get<T>();
    } catch (const nlohmann::json::exception& error) {
      return invalid_argument(call, key, error.what());
    }
  }
}

}  // namespace detail

template <class T>
Result<T> required_argument(const Invocation& call, std::string_view key) {
  const Json* value = detail::find_argument(call, key);
  if (value == nullptr) {
    return detail::missing_argument(call, key);
  }
  return detail::convert_argument<T>(call, key, *value);
}

template <class T>
Result<std::optional<T>> optional_argument(const Invocation& call, std::string_view key) {
  const Json* value = detail::find_argument(call, key);
  if (value == nullptr) {
    return std::optional<T>();
  }
  PARVANE_TRY_ASSIGN(T converted, detail::convert_argument<T>(call, key, *value));
  return std::optional<T>(std::move(converted));
}

// A channel argument ("__CHANNEL__:<id>"), opened towards the calling web view.
Result<Channel> channel_argument(const Invocation& call, std::string_view key);
// The callback id of a channel argument, for a command that opens the channel only once it knows
// it will use it: a channel opened and dropped tells the page that its stream has ended.
Result<CallbackId> channel_id_argument(const Invocation& call, std::string_view key);

}  // namespace parvane::bridge
