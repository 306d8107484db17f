/*
 * Splits minisign public key and signature texts into lines, decodes their base64 and cuts the
 * bytes into fixed fields. Both parsers check the line count before indexing, then the decoded
 * size, then the algorithm letters, so each step can rely on the ones before it. No signature is
 * verified here.
 */
#include "update/minisign.hpp"

#include <algorithm>
#include <vector>

#include "update/base64_decode.hpp"

namespace parvane::update {
namespace {

Error invalid_encoding() {
  return Error("Invalid encoding in minisign data");
}

Error unsupported_algorithm() {
  return Error("This signature algorithm is not supported by this implementation");
}

// Lines without their line ends; the tool writes "\n", some editors "\r\n".
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    // A final line end adds no empty line: "a\n" gives one line, "a\n\n" two. The views point into
    // the caller's text.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

Result<std::string> decode_line(std::string_view line, std::size_t expected_size) {
  Result<std::string> bytes = decode_base64(trim(line));
  // The exact size is what lets callers index the bytes and use take, which checks no bounds.
  if (!bytes || bytes->size() != expected_size) {
    return invalid_encoding();
  }
  return bytes;
}

template <std::size_t N>
std::array<std::uint8_t, N> take(const std::string& bytes, std::size_t offset) {
  std::array<std::uint8_t, N> out{};
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
  return out;
}

}  // namespace

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text) {
  const std::vector<std::string_view> lines = split_lines(text);
  if (lines.size() < 2) {
    return invalid_encoding();
  }
  // 42 bytes: the algorithm in 0 and 1, the key id in 2 to 9, the key in 10 to 41. The first
  // line's content is not looked at.
  Result<std::string> bytes = decode_line(lines[1], 2 + 8 + 32);
  if (!bytes) {
    return bytes.error();
  }
  if ((*bytes)[0] != 'E' || ((*bytes)[1] != 'd' && (*bytes)[1] != 'D')) {
    return unsupported_algorithm();
  }
  return MinisignPublicKey{.key_id = take<8>(*bytes, 2), .key = take<32>(*bytes, 10)};
}

Result<MinisignSignature> parse_minisign_signature(std::string_view text) {
  constexpr std::string_view kTrustedPrefix = "trusted comment: ";
  const std::vector<std::string_view> lines = split_lines(text);
  // The count is tested first because lines[2] is read next; lines after the fourth are ignored.
  if (lines.size() < 4 || !lines[2].starts_with(kTrustedPrefix)) {
    return invalid_encoding();
  }
  // 74 bytes: the same first ten as in a public key, then the signature in 10 to 73.
  Result<std::string> bytes = decode_line(lines[1], 2 + 8 + 64);
  if (!bytes) {
    return bytes.error();
  }
  Result<std::string> global = decode_line(lines[3], 64);
  if (!global) {
    return global.error();
  }
  if ((*bytes)[0] != 'E' || ((*bytes)[1] != 'd' && (*bytes)[1] != 'D')) {
    return unsupported_algorithm();
  }
  return MinisignSignature{
      .prehashed = (*bytes)[1] == 'D',
      .key_id = take<8>(*bytes, 2),
      .signature = take<64>(*bytes, 10),
      .trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size())),
      .global_signature = take<64>(*global, 0),
  };
}

}  // namespace parvane::update
