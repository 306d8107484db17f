#pragma once

// Request headers given by a page for the feed request or the download.

#include <string>
#include <utility>
#include <vector>

#include "platform/result.hpp"

namespace parvane::update {

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

// Header names compare without regard to case; setting a name again replaces its value in
// place, so a page that sends a header twice sends only its last value.
class HeaderSet {
 public:
  void set(std::string name, std::string value);
  bool contains(std::string_view name) const;
  const HeaderPairs& entries() const { return entries_; }

  friend bool operator==(const HeaderSet&, const HeaderSet&) = default;

 private:
  HeaderPairs entries_;
};

// Checks each pair as an HTTP header ("invalid HTTP header name", "failed to parse header
// value") and sets them in order. Checking here keeps a page from smuggling a line break, and
// with it a second header or request, into what is sent.
Result<HeaderSet> build_header_set(const HeaderPairs& pairs);

}  // namespace parvane::update
