#pragma once

// Streams from the shell to a page. A page-side channel is a callback id; every message carries
// an index (0, 1, 2, ...), because messages fetched from the queue may arrive out of order and
// the page reorders them. Small messages are inlined into evaluated script; larger ones wait in
// the queue and the page fetches them, so that big bodies never become script text.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "bridge/channel_data_queue.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge/reply.hpp"
#include "bridge/web_engine_seam.hpp"
#include "platform/result.hpp"

namespace parvane::bridge {

// Inlined only below these sizes: JSON text, and raw bytes (which grow about fourfold as a
// number list).
inline constexpr std::size_t kInlineJsonLimit = 8192;
inline constexpr std::size_t kInlineBytesLimit = 1024;

// Where a channel's messages go: one callback in one document of one web view.
struct ChannelTarget {
  std::shared_ptr<PageHost> pages;
  std::shared_ptr<ChannelDataQueue> queue;
  std::string webview_label;
  CallbackId callback = 0;
  std::uint64_t document = 0;  // the document that opened the channel
};

// Sends one message to `target`: inlined when small, else queued for a fetch. With an index it
// is a channel message; without, the bare reply of a one-shot channel.
void deliver_channel_message(const ChannelTarget& target, Reply message,
                             std::optional<std::uint64_t> index);

// The callback id in a channel argument "__CHANNEL__:<id>"; any other value is refused with
// "invalid channel value `<value>`, expected a string in the `__CHANNEL__:ID` format".
Result<CallbackId> parse_channel_argument(const Json& value);

// Move-only; may be used from any thread. Dropping it tells the page that the stream has ended,
// with the count of messages sent.
class Channel {
 public:
  explicit Channel(ChannelTarget target) : state_(std::make_unique<State>(std::move(target))) {}
  Channel(Channel&&) noexcept = default;
  Channel& operator=(Channel&&) noexcept;
  ~Channel();

  void send(Reply message);
  CallbackId id() const { return state_->target.callback; }

 private:
  struct State {
    explicit State(ChannelTarget t) : target(std::move(t)) {}
    ChannelTarget target;
    std::mutex mutex;  // keeps indices in send order when threads share the channel
    std::uint64_t sent = 0;
  };
  void end();
  std::unique_ptr<State> state_;
};

}  // namespace parvane::bridge
