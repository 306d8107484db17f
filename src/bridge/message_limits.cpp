/*
 * Scans and cuts page input in single passes without parsing it, so the checks cost no memory per
 * nesting level.
 */
#include "bridge/message_limits.hpp"

namespace parvane::bridge {

std::string too_large_text(std::size_t size) {
  return "bridge call of " + std::to_string(size) + " bytes exceeds the limit of " +
         std::to_string(kMaxMessageBytes) + " bytes";
}

bool json_depth_within(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) {
        return false;
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

std::string excerpt(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) {
    return std::string(text);
  }
  std::size_t end = max_bytes;
  // Back off to the start of a UTF-8 sequence: continuation bytes are 10xxxxxx.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
    --end;
  }
  // The ellipsis comes on top of max_bytes.
  return std::string(text.substr(0, end)) + "\u2026";
}

}  // namespace parvane::bridge
