#include "update/long_json_strings.hpp"

#include <cstdint>
#include <optional>

namespace parvane::update {
namespace {

std::optional<std::uint32_t> hex_quad(std::string_view text, std::size_t at) {
  if (text.size() - at < 4) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

bool in(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0: the library's table,
// with no overlong forms, no encoded surrogates and nothing above U+10FFFF.
std::size_t utf8_sequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
  };
  const unsigned char lead = byte(0);
  const auto tail = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (!in(byte(i), 0x80, 0xBF)) {
        return false;
      }
    }
    return true;
  };
  if (in(lead, 0xC2, 0xDF)) {
    return tail(1, 2) ? 2 : 0;
  }
  if (in(lead, 0xE0, 0xEF)) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return in(byte(1), low, high) && tail(2, 3) ? 3 : 0;
  }
  if (in(lead, 0xF0, 0xF4)) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return in(byte(1), low, high) && tail(2, 4) ? 4 : 0;
  }
  return 0;
}

void append_utf8(std::string& out, std::uint32_t code_point) {
  const auto put = [&](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
}

std::size_t utf8_size(std::uint32_t code_point) {
  return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

// The code point of the escape \uXXXX (or a pair of them) at `at`, and the length it takes.
std::optional<std::pair<std::uint32_t, std::size_t>> unicode_escape(std::string_view text,
                                                                    std::size_t at) {
  const std::optional<std::uint32_t> first = hex_quad(text, at + 2);
  if (!first || (*first >= 0xDC00 && *first <= 0xDFFF)) {
    return std::nullopt;
  }
  if (*first < 0xD800 || *first > 0xDBFF) {
    return std::pair{*first, std::size_t{6}};
  }
  if (text.substr(at + 6, 2) != "\\u") {
    return std::nullopt;
  }
  const std::optional<std::uint32_t> second = hex_quad(text, at + 8);
  if (!second || *second < 0xDC00 || *second > 0xDFFF) {
    return std::nullopt;
  }
  return std::pair{((*first - 0xD800) << 10) + (*second - 0xDC00) + 0x10000, std::size_t{12}};
}

char escaped_character(char letter) {
  switch (letter) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '/':
      return '/';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

// One character the library escapes when it writes a string, escaped; any other as it is.
void append_escaped(char c, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      if (static_cast<unsigned char>(c) < 0x20) {
        out += "\\u00";
        out += kHex[static_cast<unsigned char>(c) >> 4];
        out += kHex[static_cast<unsigned char>(c) & 0xF];
      } else {
        out += c;
      }
  }
}

// Walks the inside of a literal (`inside`, without its quotes) by the library's rules, handing
// each run of bytes taken as they stand to `bytes` and each escaped code point to `code_point`.
// False when a rule is broken.
template <class Bytes, class CodePoint>
bool walk_string(std::string_view inside, Bytes&& bytes, CodePoint&& code_point) {
  std::size_t run = 0;  // where the current run of plain bytes began
  std::size_t at = 0;
  while (at < inside.size()) {
    const auto byte = static_cast<unsigned char>(inside[at]);
    if (byte >= 0x20 && byte < 0x80 && byte != '\\') {
      ++at;
      continue;
    }
    if (byte >= 0x80) {
      const std::size_t length = utf8_sequence(inside, at);
      if (length == 0) {
        return false;
      }
      at += length;
      continue;
    }
    if (byte < 0x20 || at + 1 == inside.size()) {
      return false;  // a control character, or a backslash with nothing after it
    }
    bytes(inside.substr(run, at - run));
    if (inside[at + 1] == 'u') {
      const auto escape = unicode_escape(inside, at);
      if (!escape) {
        return false;
      }
      code_point(escape->first);
      at += escape->second;
    } else {
      const char c = escaped_character(inside[at + 1]);
      if (c == 0) {
        return false;
      }
      code_point(static_cast<std::uint32_t>(static_cast<unsigned char>(c)));
      at += 2;
    }
    run = at;
  }
  bytes(inside.substr(run));
  return true;
}

// Where the literal whose opening quote is at `begin` ends (just past its closing quote), by
// the quotes and backslashes alone.
std::optional<std::size_t> literal_end(std::string_view text, std::size_t begin) {
  for (std::size_t at = begin + 1; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '"') {
      return at + 1;
    }
  }
  return std::nullopt;
}

std::string_view inside_of(std::string_view text, const JsonStringLiteral& literal) {
  return text.substr(literal.begin + 1, literal.end - literal.begin - 2);
}

// Where the next literal begins, outside strings. The library reads a NUL outside strings as
// the end of its input, so nothing after one is a literal it reads.
std::size_t next_literal(std::string_view text, std::size_t from) {
  const std::size_t at = text.find_first_of(std::string_view("\"\0", 2), from);
  return at != std::string_view::npos && text[at] == '"' ? at : std::string_view::npos;
}

}  // namespace

std::vector<JsonStringLiteral> find_long_json_strings(std::string_view text, std::size_t at_least) {
  std::vector<JsonStringLiteral> found;
  std::size_t at = next_literal(text, 0);
  while (at != std::string_view::npos) {
    const std::optional<std::size_t> end = literal_end(text, at);
    if (!end) {
      break;  // the library tells of the missing quote
    }
    JsonStringLiteral literal{.begin = at, .end = *end};
    if (*end - at >= at_least &&
        walk_string(
            inside_of(text, literal),
            [&](std::string_view run) { literal.decoded_size += run.size(); },
            [&](std::uint32_t code_point) { literal.decoded_size += utf8_size(code_point); })) {
      found.push_back(literal);
    }
    at = next_literal(text, *end);
  }
  return found;
}

std::string decode_json_string(std::string_view text, const JsonStringLiteral& literal) {
  std::string value;
  value.reserve(literal.decoded_size);
  walk_string(
      inside_of(text, literal), [&](std::string_view run) { value.append(run); },
      [&](std::uint32_t code_point) { append_utf8(value, code_point); });
  return value;
}

void append_json_string(std::string_view value, std::string& out) {
  out += '"';
  for (const char c : value) {
    append_escaped(c, out);
  }
  out += '"';
}

void append_json_string(std::string_view text, const JsonStringLiteral& literal, std::string& out) {
  out += '"';
  // The runs a literal holds as they stand have no character that is escaped when written.
  walk_string(
      inside_of(text, literal), [&](std::string_view run) { out.append(run); },
      [&](std::uint32_t code_point) {
        if (code_point < 0x80) {
          append_escaped(static_cast<char>(code_point), out);
        } else {
          append_utf8(out, code_point);
        }
      });
  out += '"';
}

}  // namespace parvane::update
