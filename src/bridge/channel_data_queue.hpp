#pragma once

// Channel messages too large to inline into evaluated script wait here until the page fetches
// them. Shared by all web views; one lock guards the map and the counter is atomic. Each entry
// belongs to the web view it was sent to: the fetch command needs no grant, so a page may only
// take what was meant for its own web view.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/reply.hpp"
#include "platform/result.hpp"

namespace parvane::bridge {

class ChannelDataQueue {
 public:
  // Stores `body` and returns its data id, unique in the process.
  std::uint32_t push(std::string_view webview_label, Reply body);
  // Removes and returns the body; "data not found" when the id is unknown here.
  Result<Reply> take(std::string_view webview_label, std::uint32_t data_id);
  // Drops what a web view never fetched.
  void release_webview(std::string_view webview_label);
  std::size_t size() const;

 private:
  std::atomic<std::uint32_t> next_id_{0};
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::uint32_t>, Reply, std::less<>> bodies_;
};

}  // namespace parvane::bridge
