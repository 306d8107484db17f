#pragma once

// Readies a verified package's installer for the end of the shell, and starts it then.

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

// Everything of the hand-off that can be known while the shell still runs: prepares the
// installer in the user's temporary folder (or the update's own folder) and its command line
// (refused when an argument cannot be carried), and checks that what is to be started is there.
// Starts nothing: the application ends first and then starts it (start_installer).
Result<InstallerLaunch> install_update(const PendingUpdate& update, const VerifiedPackage& package);

// Starts the installer as `launch` says, detached; the system's refusal is the error. The file
// must have been handed off (VerifiedPackage::hand_off), since this copy is ending.
Result<void> start_installer(const InstallerLaunch& launch);

}  // namespace parvane::update
