#pragma once

// Hands a verified package to its installer and ends the shell.

#include <filesystem>
#include <string>

#include "platform/result.hpp"
#include "update/installer_arguments.hpp"
#include "update/pending_update.hpp"
#include "update/verified_package.hpp"

namespace parvane::update {

// What to start: the program and its parameters as one command-line text.
struct InstallerLaunch {
  InstallerFile installer;
  std::filesystem::path program;  // the installer, or the Windows Installer for a package
  std::string parameters;
};

// Writes the installer into a new update folder in `temp_folder` (extracting an archive) and
// works out how to start it. Errors: "invalid updater binary format", "binary for the current
// target not found in the archive", the archive reader's or the system's message.
Result<InstallerLaunch> prepare_installer(const PendingUpdate& update,
                                          const VerifiedPackage& package,
                                          const std::filesystem::path& temp_folder);

// Prepares the installer in the user's temporary folder, runs the update's before-exit action,
// starts the installer and ends the process with exit code 0, whether or not the installer
// could be started (its windows are gone by then). Returns only on a failure before that.
Result<void> install_update(const PendingUpdate& update, const VerifiedPackage& package);

}  // namespace parvane::update
