#pragma once

// The folder an update's package or installer lives in until it is started.

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/result.hpp"

namespace parvane::update {

// Creates "<app>-<version>-updater-<six random letters and digits>" in `parent`, always a
// folder that did not exist before (never one another user prepared), readable by its owner
// alone on POSIX, so that nobody else can swap the installer between writing and starting it.
Result<std::filesystem::path> create_update_folder(const std::filesystem::path& parent,
                                                   const std::string& app_name,
                                                   const std::string& version);

// A new update folder that goes, with everything in it, when its owner does: a download or an
// archive that fails leaves nothing behind. keep() lets it outlive its owner, for the installer
// that is being started from it.
class OwnedUpdateFolder {
 public:
  static Result<OwnedUpdateFolder> create(const std::filesystem::path& parent,
                                          const std::string& app_name, const std::string& version);

  OwnedUpdateFolder(OwnedUpdateFolder&& other) noexcept;
  OwnedUpdateFolder& operator=(OwnedUpdateFolder&&) = delete;
  OwnedUpdateFolder(const OwnedUpdateFolder&) = delete;
  OwnedUpdateFolder& operator=(const OwnedUpdateFolder&) = delete;
  ~OwnedUpdateFolder();

  const std::filesystem::path& path() const { return path_; }
  // Any thread; the folder then stays on disk for good.
  void keep() const { kept_ = true; }

 private:
  explicit OwnedUpdateFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;  // empty once moved from
  mutable std::atomic<bool> kept_ = false;
};

}  // namespace parvane::update
