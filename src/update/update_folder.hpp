#pragma once

// The folder an update's installer is written to before it is started.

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

}  // namespace parvane::update
