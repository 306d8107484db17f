#pragma once

#include <filesystem>
#include <string_view>

namespace parvane::server {

// Parvane's database, and its name before the product was renamed.
inline constexpr const char* kDbFileName = "parvane-desktop.db";
inline constexpr const char* kEarlierDbFileName = "tessory-desktop.db";

// The database the web application is to use in `app_data_dir`, named `db_file_name`. For
// Parvane's database, the earlier name while that file is the only one of the two, so an upgraded
// installation keeps its data; the current name in every other case. Never creates, renames or
// deletes either file.
std::filesystem::path choose_db_path(const std::filesystem::path& app_data_dir,
                                     std::string_view db_file_name = kDbFileName);

}  // namespace parvane::server
