#include <string>
#include <vector>

#include "platform/os.hpp"

namespace parvane::os {
namespace {

// The C runtime's rules on Windows: spaces and tabs separate arguments outside quotes; 2n
// backslashes before a quote give n and toggle quoting, 2n+1 give n and a literal quote; other
// backslashes are literal; inside quotes, two quotes give one literal quote.
std::vector<std::string> split_windows_command_line(const std::string& line) {
  std::vector<std::string> arguments;
  std::string current;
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

}  // namespace

Result<void> shell_execute(const fs::path& program, const std::string& parameters) {
  Result<Process> started = spawn_detached({
      .program = program,
      .arguments = split_windows_command_line(parameters),
      .environment = current_environment(),
  });
  if (!started) {
    return started.error();
  }
  return {};
}

}  // namespace parvane::os
