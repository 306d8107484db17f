/*
 * Makes a freshly named private folder for an update and ties its life to an object.
 * OwnedUpdateFolder::create goes through create_update_folder, and the destructor removes the tree
 * unless keep was called or the path was moved away.
 */
#include "update/update_folder.hpp"

#include <array>
#include <cstdint>
#include <system_error>
#include <utility>

#include "platform/os.hpp"

namespace parvane::update {
namespace {

Result<std::string> random_suffix() {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<std::uint8_t, 6> bytes{};
  if (Result<void> filled = os::fill_random(bytes); !filled) {
    return filled.error();
  }
  std::string suffix;
  for (const std::uint8_t byte : bytes) {
    // The remainder is an index from 0 to 61: byte 200 gives 14, the letter O.
    suffix += kAlphabet[byte % kAlphabet.size()];
  }
  return suffix;
}

}  // namespace

Result<std::filesystem::path> create_update_folder(const std::filesystem::path& parent,
                                                   const std::string& app_name,
                                                   const std::string& version) {
  // A clash is unlikely; a few attempts make a planted name harmless.
  for (int attempt = 0; attempt < 16; ++attempt) {
    Result<std::string> suffix = random_suffix();
    if (!suffix) {
      return suffix.error();
    }
    const std::filesystem::path folder =
        parent / (app_name + "-" + version + "-updater-" + suffix.value());
    // Owner-only as it is made: narrowing it afterwards would leave a moment with wider modes.
    PARVANE_TRY_ASSIGN(const bool created, os::create_new_private_dir(folder));
    if (created) {
      return folder;
    }
  }
  return Error("Failed to create a new update folder in " + os::path_to_text(parent));
}

Result<OwnedUpdateFolder> OwnedUpdateFolder::create(const std::filesystem::path& parent,
                                                    const std::string& app_name,
                                                    const std::string& version) {
  PARVANE_TRY_ASSIGN(std::filesystem::path folder, create_update_folder(parent, app_name, version));
  return OwnedUpdateFolder(std::move(folder));
}

// Emptying the source's path leaves its destructor nothing to delete, so exactly one object owns
// the folder. The flag is loaded by hand because an atomic cannot be moved.
OwnedUpdateFolder::OwnedUpdateFolder(OwnedUpdateFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})), kept_(other.kept_.load()) {}

OwnedUpdateFolder::~OwnedUpdateFolder() {
  if (!path_.empty() && !kept_) {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor; whatever
    // could not be removed stays on disk.
    std::filesystem::remove_all(path_, ignored);
  }
}

}  // namespace parvane::update
