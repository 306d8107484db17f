/*
 * Sorts a command's outcome into failure, JSON or bytes, and sends it to the page along one path.
 * A failure is evaluated straight into the error callback whatever its size, even when
 * `direct_only` is false. Successes use the channel's own callback.
 */
#include "bridge/message_reply.hpp"

namespace parvane::bridge {

void deliver_message_reply(const MessageReplyTarget& target, CommandOutcome outcome) {
  const ChannelTarget& channel = target.channel;
  if (!outcome.ok) {
    const Json* error = std::get_if<Json>(&outcome.value);
    channel.pages->eval_in_page(
        channel.webview_label,
        run_callback_script(target.error_callback,
                            error != nullptr
                                ? json_text(*error)
                                : array_buffer_js(std::get<Bytes>(outcome.value).data)));
    return;
  }
  const Json* json = std::get_if<Json>(&outcome.value);
  const JsonText* written = std::get_if<JsonText>(&outcome.value);
  if (json != nullptr || written != nullptr) {
    // Owns the serialized text that `text` refers to. For a JsonText, `text` points into
    // `outcome.value` instead, so it must not be read after the move below.
    const std::string made = json != nullptr ? json_text(*json) : std::string();
    const std::string& text = json != nullptr ? made : written->text;
    // The first character decides: `{"a":1}` and `[]` are structured, while `"ok"`, `12` and
    // `null` are evaluated directly, however long.
    const bool structured = text.starts_with('{') || text.starts_with('[');
    if (structured && !target.direct_only) {
      deliver_channel_message(channel, std::move(outcome.value), std::nullopt);
    } else {
      channel.pages->eval_in_page(channel.webview_label,
                                  run_callback_script(channel.callback, text));
    }
    return;
  }
  if (!target.direct_only) {
    deliver_channel_message(channel, std::move(outcome.value), std::nullopt);
    return;
  }
  channel.pages->eval_in_page(
      channel.webview_label,
      run_callback_script(channel.callback, array_buffer_js(std::get<Bytes>(outcome.value).data)));
}

}  // namespace parvane::bridge
