/*
 * Opens a web or mail address in the user's preferred program by way of xdg-open. The address is
 * checked first, then xdg-open is looked up in the absolute folders of PATH and started with the
 * address as its one argument, with no shell between. Success means only that xdg-open was
 * started.
 */
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/default_handler_scheme.hpp"
#include "platform/os.hpp"

namespace parvane::os {
namespace {

std::optional<fs::path> find_on_path(const std::string& program) {
  const std::optional<std::string> path = env_var("PATH");
  if (!path) {
    return std::nullopt;
  }
  // For "/usr/bin:bin" the first pass takes "/usr/bin" and the second skips "bin" as relative;
  // start is then 13, past the size of 12, and the loop ends.
  for (std::size_t start = 0; start <= path->size();) {
    const std::size_t end = std::min(path->find(':', start), path->size());
    const std::string folder = path->substr(start, end - start);
    start = end + 1;
    // An empty entry would mean the working folder: never a place to run a program from here.
    if (folder.empty() || folder.front() != '/') {
      continue;
    }
    const fs::path candidate = fs::path(folder) / program;
    std::error_code error;
    if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace

Result<void> open_with_default_handler(std::string_view address) {
  if (!is_web_or_mail_address(address)) {
    return Error("not a web or mail address");
  }
  const std::optional<fs::path> opener = find_on_path("xdg-open");
  if (!opener) {
    return Error("xdg-open is not on PATH");
  }
  Result<Process> started = spawn_detached({
      .program = *opener,
      .arguments = {std::string(address)},
      .environment = current_environment(),
  });
  if (!started) {
    return started.error();
  }
  return {};
}

}  // namespace parvane::os
