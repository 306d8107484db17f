#include "bridge/channel_data_queue.hpp"

namespace parvane::bridge {

std::uint32_t ChannelDataQueue::push(std::string_view webview_label, Reply body) {
  const std::uint32_t id = next_id_.fetch_add(1, std::memory_order_relaxed);
  const std::lock_guard lock(mutex_);
  bodies_.insert_or_assign({std::string(webview_label), id}, std::move(body));
  return id;
}

Result<Reply> ChannelDataQueue::take(std::string_view webview_label, std::uint32_t data_id) {
  const std::lock_guard lock(mutex_);
  const auto found = bodies_.find(std::pair{std::string(webview_label), data_id});
  if (found == bodies_.end()) {
    return Error("data not found");
  }
  Reply body = std::move(found->second);
  bodies_.erase(found);
  return body;
}

void ChannelDataQueue::release_webview(std::string_view webview_label) {
  const std::lock_guard lock(mutex_);
  std::erase_if(bodies_, [&](const auto& entry) { return entry.first.first == webview_label; });
}

std::size_t ChannelDataQueue::size() const {
  const std::lock_guard lock(mutex_);
  return bodies_.size();
}

}  // namespace parvane::bridge
