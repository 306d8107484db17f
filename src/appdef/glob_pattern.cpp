#include "appdef/glob_pattern.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace parvane::appdef {
namespace {

// Patterns and labels are UTF-8; "?" and a set stand for one character, never part of one.
std::size_t char_length(std::string_view text, std::size_t at) {
  std::size_t length = 1;
  while (at + length < text.size() &&
         (static_cast<std::uint8_t>(text[at + length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

// The index just past the set that starts at `open` ("["), or nullopt when it is not closed.
std::optional<std::size_t> set_end(std::string_view pattern, std::size_t open) {
  std::size_t i = open + 1;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    ++i;
  }
  // A "]" right after the opening (or its negation) is a member, not the end.
  if (i < pattern.size() && pattern[i] == ']') {
    ++i;
  }
  while (i < pattern.size() && pattern[i] != ']') {
    i += char_length(pattern, i);
  }
  if (i >= pattern.size()) {
    return std::nullopt;
  }
  return i + 1;
}

bool set_matches(std::string_view set, std::string_view character) {
  bool negated = false;
  std::size_t i = 0;
  if (i < set.size() && (set[i] == '!' || set[i] == '^')) {
    negated = true;
    ++i;
  }
  bool found = false;
  while (i < set.size()) {
    const std::size_t length = char_length(set, i);
    const std::string_view low = set.substr(i, length);
    i += length;
    if (i + 1 < set.size() && set[i] == '-') {
      const std::size_t high_length = char_length(set, i + 1);
      const std::string_view high = set.substr(i + 1, high_length);
      i += 1 + high_length;
      // UTF-8 byte order is code point order, so ranges compare as bytes.
      found = found || (low <= character && character <= high);
    } else {
      found = found || low == character;
    }
  }
  return found != negated;
}

bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  // Iterative with one backtrack point per "*": the latest star absorbs one more character
  // whenever the rest fails, which keeps matching linear in practice and never recursive.
  std::optional<std::size_t> star_pattern;
  std::size_t star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size()) {
      const char token = pattern[p];
      if (token == '*') {
        while (p < pattern.size() && pattern[p] == '*') {
          ++p;
        }
        star_pattern = p;
        star_text = t;
        continue;
      }
      const std::size_t length = char_length(text, t);
      const std::string_view character = text.substr(t, length);
      if (token == '?') {
        ++p;
        t += length;
        continue;
      }
      if (token == '[') {
        const std::size_t end = *set_end(pattern, p);
        if (set_matches(pattern.substr(p + 1, end - p - 2), character)) {
          p = end;
          t += length;
          continue;
        }
      } else {
        const std::size_t literal_at = token == '\\' ? p + 1 : p;
        const std::size_t literal_length = char_length(pattern, literal_at);
        if (pattern.substr(literal_at, literal_length) == character) {
          p = literal_at + literal_length;
          t += length;
          continue;
        }
      }
    }
    if (!star_pattern) {
      return false;
    }
    star_text += char_length(text, star_text);
    t = star_text;
    p = *star_pattern;
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

}  // namespace

Result<GlobPattern> GlobPattern::compile(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '\\') {
      if (i + 1 >= pattern.size()) {
        return Error("invalid glob pattern `" + std::string(pattern) + "`: dangling escape");
      }
      i += 1 + char_length(pattern, i + 1);
    } else if (pattern[i] == '[') {
      const std::optional<std::size_t> end = set_end(pattern, i);
      if (!end) {
        return Error("invalid glob pattern `" + std::string(pattern) +
                     "`: unclosed character class");
      }
      i = *end;
    } else {
      i += char_length(pattern, i);
    }
  }
  return GlobPattern(std::string(pattern));
}

bool GlobPattern::matches(std::string_view text) const {
  return glob_match(pattern_, text);
}

}  // namespace parvane::appdef
