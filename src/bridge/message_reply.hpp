#pragma once

// How the answer to a message-channel call reaches the page: by evaluated script. Structured
// JSON and bytes go through a one-shot channel (inlined when small, fetched when large); a
// plain JSON value, and every answer to the channel fetch itself or to a page whose custom
// scheme is blocked, is evaluated directly.

#include "bridge/channel.hpp"
#include "bridge/reply.hpp"

namespace parvane::bridge {

struct MessageReplyTarget {
  ChannelTarget channel;  // its callback is the success callback
  CallbackId error_callback = 0;
  // The fetch must not answer through another fetch, and a page without the custom scheme
  // cannot fetch at all.
  bool direct_only = false;
};

void deliver_message_reply(const MessageReplyTarget& target, CommandOutcome outcome);

}  // namespace parvane::bridge
