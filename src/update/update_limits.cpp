/*
 * Puts byte limits into words and checks disk space ahead of a write.
 */
#include "update/update_limits.hpp"

#include <system_error>

#include "platform/os.hpp"

namespace parvane::update {

// Uses a larger unit only when it divides evenly, so the text is exact: 1536 MiB stays "1536 MiB",
// and 0 is "0 bytes".
std::string size_text(std::uint64_t bytes) {
  if (bytes >= kGiB && bytes % kGiB == 0) {
    return std::to_string(bytes / kGiB) + " GiB";
  }
  if (bytes >= kMiB && bytes % kMiB == 0) {
    return std::to_string(bytes / kMiB) + " MiB";
  }
  return std::to_string(bytes) + " bytes";
}

Result<void> check_free_space(const std::filesystem::path& folder, std::uint64_t more,
                              const std::string& what) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  if (error) {
    return Error(os::os_error_text(error.value()));
  }
  // The margin is compared first because the subtraction is unsigned and would wrap to a huge
  // number. With 100 MiB available, up to 36 MiB may be written.
  if (space.available < kFreeSpaceMarginBytes || space.available - kFreeSpaceMarginBytes < more) {
    return Error("not enough free disk space for " + what + " (" +
                 size_text(kFreeSpaceMarginBytes) + " are kept free)");
  }
  return {};
}

}  // namespace parvane::update
