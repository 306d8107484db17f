/*
 * Turns an optional roaming folder and an identifier into a folder created by the time it returns,
 * or an error.
 */
#include "server/prepare_app_data_dir.hpp"

#include "platform/os.hpp"

namespace parvane::server {

Result<std::filesystem::path> prepare_app_data_dir(
    const std::optional<std::filesystem::path>& roaming_data_dir, std::string_view identifier) {
  if (!roaming_data_dir) {
    return Error("unknown path");
  }
  std::filesystem::path app_data_dir = *roaming_data_dir / os::path_from_text(identifier);
  // Owner-only because the encryption key, database and server log go in here.
  if (Result<void> created = os::create_dir_all(app_data_dir, os::Privacy::owner_only); !created) {
    return created.error();
  }
  return app_data_dir;
}

}  // namespace parvane::server
