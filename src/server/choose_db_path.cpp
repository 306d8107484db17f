/*
 * Builds the path from the requested file name and looks at the disk only when that name is the
 * default one.
 */
#include "server/choose_db_path.hpp"

#include "platform/os.hpp"

namespace parvane::server {

std::filesystem::path choose_db_path(const std::filesystem::path& app_data_dir,
                                     std::string_view db_file_name) {
  std::filesystem::path current = app_data_dir / os::path_from_text(db_file_name);
  // Compares the text with the constant's text, not two pointers.
  if (db_file_name != kDbFileName) {
    return current;
  }
  std::filesystem::path earlier = app_data_dir / kEarlierDbFileName;
  if (os::path_exists(earlier) && !os::path_exists(current)) {
    return earlier;
  }
  return current;
}

}  // namespace parvane::server
