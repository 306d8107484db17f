#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/result.hpp"

namespace parvane::server {

// The roaming data folder joined with `identifier`, created with every missing parent. Fails
// with "unknown path" when the system has no roaming data folder, and with the system's text
// when the folder cannot be created.
Result<std::filesystem::path> prepare_app_data_dir(
    const std::optional<std::filesystem::path>& roaming_data_dir, std::string_view identifier);

}  // namespace parvane::server
