#pragma once

// The secret that tells the shell's own injected scripts from everything else in a page: a
// request or message that does not carry it is dropped before anything of it is parsed. It is
// held only in a closure of the top frame's transport script, which never lets a page-reachable
// built-in see it (scripts/README.md). It must never be written to a log: the type has no way to
// print itself.

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace parvane::bridge {

class InvokeKey {
 public:
  // 16 bytes from the system's random source, as 20 Z85 characters.
  static Result<InvokeKey> generate();
  // A fixed key, for tests.
  static InvokeKey from_text(std::string text) { return InvokeKey(std::move(text)); }

  // For the one place that needs the value: the transport script given to pages.
  const std::string& text() const { return text_; }
  // Compares in time independent of where the texts differ.
  bool matches(std::string_view candidate) const;

 private:
  explicit InvokeKey(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

}  // namespace parvane::bridge
