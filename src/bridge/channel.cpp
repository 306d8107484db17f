/*
 * Sends messages to a callback in a page and tells it when the channel ends. A small message is
 * written into the evaluated script itself; a larger one waits in a queue while the script carries
 * just the id to fetch it by. A Channel numbers its messages from a counter in its state, under
 * that state's mutex.
 */
#include "bridge/channel.hpp"

#include <charconv>

#include "bridge/role_names.hpp"

namespace parvane::bridge {

void deliver_channel_message(const ChannelTarget& target, Reply message,
                             std::optional<std::uint64_t> index) {
  std::optional<std::string> inline_js;
  if (const Json* json = std::get_if<Json>(&message)) {
    std::string text = json_text(*json);
    // Strictly below the limit: a text of exactly kInlineJsonLimit bytes is queued.
    if (text.size() < kInlineJsonLimit) {
      inline_js = std::move(text);
    }
  } else if (const JsonText* written = std::get_if<JsonText>(&message)) {
    if (written->text.size() < kInlineJsonLimit) {
      inline_js = written->text;
    }
  } else if (const Bytes& bytes = std::get<Bytes>(message); bytes.data.size() < kInlineBytesLimit) {
    inline_js = array_buffer_js(bytes.data);
  }
  if (inline_js) {
    target.pages->eval_in_page(
        target.webview_label,
        run_callback_script(target.callback, channel_message_js(*inline_js, index)));
    return;
  }
  // Queued before the script is evaluated, because the script needs the id and the data must be
  // there when the page asks.
  const std::string data_id = target.queue->push(
      {.webview_label = target.webview_label, .document = target.document}, std::move(message));
  target.pages->eval_in_page(target.webview_label,
                             fetch_channel_data_script(target.callback, data_id, index));
}

Result<CallbackId> parse_channel_argument(const Json& value) {
  const auto refuse = [&] {
    return Error("invalid channel value `" +
                 (value.is_string() ? value.get<std::string>() : json_text(value)) +
                 "`, expected a string in the `__CHANNEL__:ID` format");
  };
  if (!value.is_string()) {
    return refuse();
  }
  const std::string& text = value.get_ref<const std::string&>();
  if (!text.starts_with(names::kChannelArgumentPrefix)) {
    return refuse();
  }
  const std::string_view digits =
      std::string_view(text).substr(names::kChannelArgumentPrefix.size());
  CallbackId id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // "__CHANNEL__:7" gives 7; the bare prefix, "__CHANNEL__:7x" and a number out of range are
  // refused.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return refuse();
  }
  return id;
}

Channel& Channel::operator=(Channel&& other) noexcept {
  if (this != &other) {
    // The channel held so far is ended first, or its page would never hear of it; the self-check
    // keeps an assignment to itself from ending a live channel.
    end();
    state_ = std::move(other.state_);
  }
  return *this;
}

Channel::~Channel() {
  end();
}

void Channel::send(Reply message) {
  // Held across the delivery, so that concurrent senders evaluate their scripts in index order.
  const std::lock_guard lock(state_->mutex);
  deliver_channel_message(state_->target, std::move(message), state_->sent);
  ++state_->sent;
}

void Channel::end() {
  // A moved-from channel has no state, so only the last holder reports the end. After messages 0,
  // 1 and 2 that report carries index 3.
  if (!state_) {
    return;
  }
  const std::lock_guard lock(state_->mutex);
  state_->target.pages->eval_in_page(
      state_->target.webview_label,
      run_callback_script(state_->target.callback,
                          "{ end: true, index: " + std::to_string(state_->sent) + " }"));
}

}  // namespace parvane::bridge
