/*
 * Keeps message bodies between the moment they are pushed and the moment their document takes
 * them. Each body is filed under a fresh random id and leaves the map when it is taken or when its
 * web view is released. The map is touched only under the mutex; ids are drawn before locking, so
 * the random source does not hold up other threads.
 */
#include "bridge/channel_data_queue.hpp"

#include <array>

#include "platform/os.hpp"
#include "platform/panic.hpp"

namespace parvane::bridge {
namespace {

std::string random_data_id() {
  std::array<std::uint8_t, 16> bytes{};
  if (Result<void> filled = os::fill_random(bytes); !filled) {
    // Without the system's random source no id is safe to hand out.
    panic("cannot draw a channel data id: " + filled.error().full_text());
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  for (const std::uint8_t byte : bytes) {
    // High half first, so byte 0x0f becomes `0f` and each byte yields exactly two digits.
    id += kDigits[byte >> 4];
    id += kDigits[byte & 0xF];
  }
  return id;
}

}  // namespace

std::string ChannelDataQueue::push(const DocumentRef& to, Reply body) {
  std::string id = random_data_id();
  const std::lock_guard lock(mutex_);
  bodies_.insert_or_assign(id, Entry{.to = to, .body = std::move(body)});
  return id;
}

Result<Reply> ChannelDataQueue::take(const DocumentRef& from, std::string_view data_id) {
  const std::lock_guard lock(mutex_);
  const auto found = bodies_.find(data_id);
  // A wrong document gets the same answer as an unknown id, and the entry stays for its owner.
  if (found == bodies_.end() || found->second.to.webview_label != from.webview_label ||
      found->second.to.document != from.document) {
    return Error("data not found");
  }
  Reply body = std::move(found->second.body);
  bodies_.erase(found);
  return body;
}

void ChannelDataQueue::release_webview(std::string_view webview_label) {
  const std::lock_guard lock(mutex_);
  std::erase_if(bodies_,
                [&](const auto& entry) { return entry.second.to.webview_label == webview_label; });
}

std::size_t ChannelDataQueue::size() const {
  const std::lock_guard lock(mutex_);
  return bodies_.size();
}

}  // namespace parvane::bridge
