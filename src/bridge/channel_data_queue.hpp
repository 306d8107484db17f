#pragma once

// Channel messages too large to inline into evaluated script wait here until the page fetches
// them. Shared by all web views and guarded by one lock. The fetch command needs no grant, so
// each entry is bound to the document it was sent to (web view label and document number) and
// named by an id drawn from the system's random source: a page can take only what was meant
// for itself, and cannot guess what was meant for another document, even in the same web view.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "bridge/reply.hpp"
#include "platform/result.hpp"

namespace parvane::bridge {

// Which document a body is for.
struct DocumentRef {
  std::string webview_label;
  std::uint64_t document = 0;
};

class ChannelDataQueue {
 public:
  // Stores `body` and returns its data id: 32 hexadecimal digits of random.
  std::string push(const DocumentRef& to, Reply body);
  // Removes and returns the body; "data not found" when the id names nothing for `from`.
  Result<Reply> take(const DocumentRef& from, std::string_view data_id);
  // Drops what a web view never fetched.
  void release_webview(std::string_view webview_label);
  std::size_t size() const;

 private:
  struct Entry {
    DocumentRef to;
    Reply body;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> bodies_;
};

}  // namespace parvane::bridge
