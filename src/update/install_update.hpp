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

// Finds the installer: the package itself, or for an archive the installer in a new update
// folder in `temp_folder` that the archive is extracted into (removed again when that fails),
// and works out how to start it. Errors: "invalid updater binary format", "binary for the current
// target not found in the archive", the archive reader's or the system's message.
Result<InstallerLaunch> prepare_installer(const PendingUpdate& update,
                                          const VerifiedPackage& package,
                                          const std::filesystem::path& temp_folder);

// Where update folders go: the update's own folder when it names one, else the user's temporary
// folder.
Result<std::filesystem::path> user_temp_folder(const PendingUpdate& update);

// Prepares the installer in the user's temporary folder and its command line (refused when an
// argument cannot be carried), hands the package off, runs the update's before-exit action,
// starts the installer and ends the process with exit code 0. Returns on a failure: before the
// before-exit action for everything that can be known up front, after it only when the system
// refuses to start the installer.
Result<void> install_update(const PendingUpdate& update, const VerifiedPackage& package);

}  // namespace parvane::update
