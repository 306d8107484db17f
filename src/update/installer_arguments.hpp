#pragma once

// The command line an installer is started with.

#include <filesystem>
#include <string>
#include <vector>

#include "update/update_platform.hpp"
#include "update/updater_settings.hpp"

namespace parvane::update {

// One process argument for an executable installer, to be read back by the C runtime's rules:
// wrapped in quotes when empty or holding a space, tab or "/", quotes escaped with 2n+1
// backslashes, trailing backslashes doubled inside quotes.
std::string quote_nsis_argument(const std::string& argument);

// One process argument as part of the LAUNCHAPPARGS property of a Windows Installer package.
std::string quote_msi_property_value(const std::string& argument);

struct InstallerFile {
  InstallerKind kind = InstallerKind::nsis;
  std::filesystem::path path;
};

// The arguments for `installer` in `mode`, passing on the shell's own process arguments (the
// program itself first, left out here) and the configured extra arguments.
std::vector<std::string> installer_arguments(const InstallerFile& installer, InstallMode mode,
                                             const std::vector<std::string>& process_arguments,
                                             const std::vector<std::string>& installer_args);

}  // namespace parvane::update
