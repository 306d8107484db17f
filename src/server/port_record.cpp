/*
 * Keeps a short, newest-first list of ports as text, one per line. Reading goes from the file
 * through parse_port_record, which hands each line to parse_port. Recording reads the old list,
 * puts the new port in front and rewrites the whole file, so parser and writer must agree on order
 * and line format. The list is held to kKeptOrigins on both sides.
 */
#include "server/port_record.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/os.hpp"

namespace parvane::server {
namespace {

// Far more than kKeptOrigins lines of five digits: anything longer was not written by us.
constexpr std::size_t kMaxRecordBytes = 256;

Result<std::uint16_t> parse_port(std::string_view line) {
  // Lines are cut at the newline alone, so a record with Windows line ends still carries this
  // character.
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  // The digit test comes first so that "-1" or "80x" is reported as not a number rather than out
  // of range.
  if (line.empty() ||
      !std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return Error("the port record is not a number");
  }
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  // 70000 parses but exceeds 65535; a digit run too long for unsigned long sets error instead.
  if (error != std::errc() || end != line.data() + line.size() || value == 0 || value > 65535) {
    return Error("the port record is out of range");
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

Result<std::vector<std::uint16_t>> parse_port_record(std::string_view text) {
  // Catches only wholly blank text: a blank line followed by 3000 passes here and then fails as
  // not a number.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return Error("the port record is empty");
  }
  std::vector<std::uint16_t> ports;
  while (!text.empty() && ports.size() < kKeptOrigins) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // After a final newline the rest is empty, which ends the loop without parsing an extra blank
    // line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    Result<std::uint16_t> port = parse_port(line);
    if (!port) {
      if (ports.empty()) {
        return port.error();
      }
      continue;
    }
    // Duplicates take no slot, so 5001, 5001, 5002 gives 5001, 5002.
    if (std::find(ports.begin(), ports.end(), port.value()) == ports.end()) {
      ports.push_back(port.value());
    }
  }
  return ports;
}

std::string port_record_text(const std::vector<std::uint16_t>& ports) {
  std::string text;
  for (std::size_t i = 0; i < ports.size() && i < kKeptOrigins; ++i) {
    text += std::to_string(ports[i]) + "\n";
  }
  return text;
}

Result<std::vector<std::uint16_t>> read_port_record(const std::filesystem::path& app_data_dir) {
  const std::filesystem::path path = app_data_dir / kPortRecordFileName;
  std::error_code ignored;
  // Looks at the link itself, so a dangling link goes on to the read instead of passing for a
  // missing record.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
    return Error("no port recorded yet");
  }
  Result<std::string> text = os::read_regular_file(path, kMaxRecordBytes);
  if (!text) {
    return Error("the port record cannot be read").caused_by(text.error());
  }
  return parse_port_record(text.value());
}

Result<std::vector<std::uint16_t>> record_server_port(const std::filesystem::path& app_data_dir,
                                                      std::uint16_t port) {
  std::vector<std::uint16_t> ports{port};
  // A record that cannot be read counts as empty, so the new port is still stored.
  if (Result<std::vector<std::uint16_t>> earlier = read_port_record(app_data_dir)) {
    for (std::uint16_t earlier_port : earlier.value()) {
      // With 5001, 5002, 5003 recorded, port 5002 gives 5002, 5001, 5003, while 5004 gives 5004,
      // 5001, 5002.
      if (earlier_port != port && ports.size() < kKeptOrigins) {
        ports.push_back(earlier_port);
      }
    }
  }
  Result<void> written = os::replace_file_atomically(app_data_dir / kPortRecordFileName,
                                                     port_record_text(ports), true);
  if (!written) {
    return written.error();
  }
  return ports;
}

}  // namespace parvane::server
