/*
 * Fills a feed URL by plain text replacement, one placeholder after another over the whole string.
 * Only the version is percent-encoded; target, arch and bundle type go in as given.
 */
#include "update/url_template.hpp"

#include <utility>

namespace parvane::update {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // Resumes after the inserted text, so a value that contains `from` is not replaced again and the
  // loop ends.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string percent_encode_version(std::string_view version) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : version) {
    // Unsigned, so that bytes from 0x80 up do not turn negative where char is signed. '+' is 0x2B,
    // so 1.0.0+7 becomes 1.0.0%2B7.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || byte == '+' || byte >= 0x80) {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    } else {
      encoded += c;
    }
  }
  return encoded;
}

std::string fill_url_template(std::string url, const TemplateValues& values) {
  const std::string version = percent_encode_version(values.current_version);
  const std::pair<std::string_view, std::string_view> replacements[] = {
      {"%7B%7Bcurrent_version%7D%7D", version},
      {"%7B%7Btarget%7D%7D", values.target},
      {"%7B%7Barch%7D%7D", values.arch},
      {"%7B%7Bbundle_type%7D%7D", values.bundle_type},
      {"{{current_version}}", version},
      {"{{target}}", values.target},
      {"{{arch}}", values.arch},
      {"{{bundle_type}}", values.bundle_type},
  };
  for (const auto& [placeholder, value] : replacements) {
    replace_all(url, placeholder, value);
  }
  return url;
}

}  // namespace parvane::update
