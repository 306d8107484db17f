#pragma once

// The scripts the host evaluates in a page: callbacks, channel messages, fetches of queued data.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/reply.hpp"

namespace parvane::bridge {

using CallbackId = std::uint32_t;

// "window.<bridge>.runCallback(<id>, <data>)"; `data_js` is a JavaScript expression.
std::string run_callback_script(CallbackId callback, std::string_view data_js);

// A JavaScript expression for an ArrayBuffer holding `bytes`.
std::string array_buffer_js(std::string_view bytes);

// The JavaScript expression of a channel message: the message alone for a one-shot reply
// (no index), or { message: <message>, index: <n> }.
std::string channel_message_js(std::string_view message_js, std::optional<std::uint64_t> index);

// Fetches queued data `data_id` and hands it to `callback`, as a channel message with `index`
// or bare.
std::string fetch_channel_data_script(CallbackId callback, std::string_view data_id,
                                      std::optional<std::uint64_t> index);

// "console.error(<text as a JSON string>)".
std::string console_error_script(std::string_view text);

}  // namespace parvane::bridge
