/*
 * Quotes and joins arguments into one Windows command line, splits such a line again, and packs a
 * whole line into a single prefixed token. Decoding a token restores its UTF-16 units, converts
 * the line to WTF-8 and hands it to the same splitter, so both routes follow one set of quoting
 * rules.
 */
#include "platform/windows_command_line.hpp"

#include <charconv>

#include "platform/text.hpp"

namespace parvane::os {

std::string quote_windows_argument(std::string_view argument) {
  const bool wrap = argument.empty() || argument.find_first_of(" \t\n\v/") != std::string::npos;
  std::string quoted = wrap ? "\"" : "";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
    } else {
      // The run of backslashes is already written once; adding as many again plus one doubles it
      // and escapes the quote. One backslash and a quote become three backslashes and a quote.
      if (c == '"') {
        quoted.append(backslashes + 1, '\\');
      }
      backslashes = 0;
    }
    quoted += c;
  }
  if (wrap) {
    // Doubled so that the closing quote is not read as escaped. Without wrapping, trailing
    // backslashes stay literal.
    quoted.append(backslashes, '\\');
    quoted += '"';
  }
  return quoted;
}

std::string join_windows_arguments(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    // A quoted argument is never empty text, so the line is empty only before the first one.
    line += (line.empty() ? "" : " ") + quote_windows_argument(argument);
  }
  return line;
}

std::vector<std::string> split_windows_command_line(std::string_view line) {
  std::vector<std::string> arguments;
  std::string current;
  // Kept apart from `current` being empty, so that a bare pair of quotes still yields an empty
  // argument.
  bool in_argument = false;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (!quoted && (c == ' ' || c == '\t')) {
      if (in_argument) {
        arguments.push_back(std::move(current));
        current.clear();
        in_argument = false;
      }
      ++i;
      continue;
    }
    in_argument = true;
    if (c == '\\') {
      std::size_t count = 0;
      while (i < line.size() && line[i] == '\\') {
        ++count;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        // Half the run is kept. An odd run also makes the quote literal; after an even one the
        // quote is left for the next turn, where it opens or closes quoting.
        current.append(count / 2, '\\');
        if (count % 2 == 1) {
          current += '"';
          ++i;
        }
      } else {
        current.append(count, '\\');
      }
      continue;
    }
    if (c == '"') {
      // Inside quotes a doubled quote gives one literal quote, and quoting goes on.
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        current += '"';
        i += 2;
        continue;
      }
      quoted = !quoted;
      ++i;
      continue;
    }
    current += c;
    ++i;
  }
  if (in_argument) {
    arguments.push_back(std::move(current));
  }
  return arguments;
}

namespace {

// The percent sign is not among these, so in a token it can only start an escape.
bool kept_as_is(char16_t unit) {
  return (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') ||
         (unit >= '0' && unit <= '9') || unit == '-' || unit == '_' || unit == '.' || unit == ':' ||
         unit == '\\';
}

void append_hex(std::string& text, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    text += kDigits[(value >> shift) & 0xF];
  }
}

std::optional<char16_t> read_hex(std::string_view digits) {
  unsigned value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // from_chars also takes lower-case digits and stops at the first bad character; only upper-case
  // digits filling the whole range pass, as append_hex writes them.
  if (error != std::errc() || end != digits.data() + digits.size() ||
      digits.find_first_not_of("0123456789ABCDEF") != std::string_view::npos) {
    return std::nullopt;
  }
  return static_cast<char16_t>(value);
}

}  // namespace

std::string encode_command_line_argument(std::u16string_view command_line) {
  std::string argument(kEncodedArgumentsPrefix);
  for (const char16_t unit : command_line) {
    if (kept_as_is(unit)) {
      argument += static_cast<char>(unit);
    } else if (unit < 0x100) {
      argument += '%';
      append_hex(argument, unit, 2);
    } else {
      argument += "%u";
      append_hex(argument, unit, 4);
    }
  }
  return argument;
}

std::optional<std::vector<std::string>> decode_command_line_argument(std::string_view argument) {
  if (!argument.starts_with(kEncodedArgumentsPrefix)) {
    return std::nullopt;
  }
  const std::string_view token = argument.substr(kEncodedArgumentsPrefix.size());
  std::u16string line;
  for (std::size_t i = 0; i < token.size();) {
    // `u` is no hex digit, so the two escape forms cannot be confused: `%20` takes three
    // characters, `%u20AC` six.
    const bool wide = token[i] == '%' && i + 1 < token.size() && token[i + 1] == 'u';
    const std::size_t digits = wide ? 4 : 2;
    const std::size_t skip = wide ? 2 : 1;
    if (token[i] != '%') {
      if (!kept_as_is(static_cast<unsigned char>(token[i]))) {
        return std::nullopt;
      }
      line += static_cast<char16_t>(token[i]);
      ++i;
      continue;
    }
    // substr would quietly shorten a cut-off escape, and `%4` at the end would pass as a value.
    if (i + skip + digits > token.size()) {
      return std::nullopt;
    }
    const std::optional<char16_t> unit = read_hex(token.substr(i + skip, digits));
    if (!unit) {
      return std::nullopt;
    }
    line += *unit;
    i += skip + digits;
  }
  return split_windows_command_line(text::utf16_to_wtf8(line));
}

}  // namespace parvane::os
