#pragma once

// Glob patterns for window and web view labels: "*" matches any run of characters, "?" one
// character, "[abc]", "[a-z]" and "[!a]" (or "[^a]") one character of a set, and "\" makes the
// next character literal. Labels are not paths, so "*" crosses "/" too.

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace parvane::appdef {

class GlobPattern {
 public:
  // Fails with a text naming the fault for an unclosed "[" or a trailing "\".
  static Result<GlobPattern> compile(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& text() const { return pattern_; }

 private:
  explicit GlobPattern(std::string pattern) : pattern_(std::move(pattern)) {}
  std::string pattern_;
};

}  // namespace parvane::appdef
