#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/os.hpp"
#include "platform/text.hpp"

namespace parvane::os {
namespace {

// The XDG base-directory rule: a variable that is unset, empty or relative is ignored and the
// folder under HOME is used instead.
std::optional<fs::path> xdg_dir(const char* variable, const char* home_relative) {
  if (std::optional<std::string> value = env_var(variable); value && !value->empty()) {
    fs::path dir(*value);
    if (dir.is_absolute()) {
      return dir;
    }
  }
  if (std::optional<std::string> home = env_var("HOME"); home && !home->empty()) {
    return fs::path(*home) / home_relative;
  }
  return std::nullopt;
}

}  // namespace

std::string path_to_text(const fs::path& path) {
  return text::utf8_lossy(path.native());
}

fs::path path_from_text(std::string_view utf8) {
  return fs::path(std::string(utf8));
}

bool path_exists(const fs::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

Result<void> create_dir_all(const fs::path& path, Privacy privacy) {
  std::error_code error;
  if (privacy == Privacy::system_default) {
    fs::create_directories(path, error);
    if (error) {
      return Error(os_error_text(error.value()));
    }
    return {};
  }
  // One level at a time, so that every folder made here is made private from its first moment;
  // a chmod afterwards would leave a moment in which another user could open it.
  fs::path partial;
  for (const fs::path& part : path) {
    partial /= part;
    if (part.empty() || part == partial.root_path()) {
      continue;
    }
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      // A folder that exists may still refuse a new entry (read-only, not ours): that is fine.
      const Error refused = last_os_error();
      struct stat info;
      if (::stat(partial.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return refused;
      }
    }
  }
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    return last_os_error();
  }
  if (!S_ISDIR(info.st_mode)) {
    return Error(os_error_text(ENOTDIR));
  }
  return {};
}

Result<bool> create_new_private_dir(const fs::path& path) {
  if (::mkdir(path.c_str(), 0700) == 0) {
    return true;
  }
  if (errno == EEXIST) {
    return false;
  }
  return last_os_error();
}

Result<fs::path> executable_path() {
  std::error_code error;
  fs::path path = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    return Error(os_error_text(error.value()));
  }
  return path;
}

std::optional<fs::path> local_data_dir() {
  return xdg_dir("XDG_STATE_HOME", ".local/state");
}

std::optional<fs::path> roaming_data_dir() {
  return xdg_dir("XDG_DATA_HOME", ".local/share");
}

}  // namespace parvane::os
