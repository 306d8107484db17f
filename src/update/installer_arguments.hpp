#pragma once

// The command line an installer is started with.
//
// The restarted program must get back exactly the arguments this copy had, and none of them may
// reach an installer as a switch. Both installers are handed the program's whole command line as
// one argument of characters no installer gives a meaning (see encode_command_line_argument);
// the restarted shell reads its arguments back out of it.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "update/update_platform.hpp"
#include "update/updater_settings.hpp"

namespace parvane::update {

// The longest text an NSIS string holds (1,024 UTF-16 units with the terminator): the stub's own
// command line and the restarted program's are cut beyond it.
inline constexpr std::size_t kNsisStringLimit = 1023;
// The longest command line Windows starts a process with (32,767 UTF-16 units with the
// terminator).
inline constexpr std::size_t kWindowsCommandLineLimit = 32766;

struct InstallerFile {
  InstallerKind kind = InstallerKind::nsis;
  std::filesystem::path path;
};

// What the installer is started with, and the program that is restarted afterwards.
struct InstallerCall {
  InstallerFile installer;
  std::filesystem::path program;   // the installer, or the Windows Installer for a package
  std::filesystem::path restarts;  // the installed program the installer starts again
  InstallMode mode = InstallMode::passive;
};

// The arguments for the installer, passing on the shell's own process arguments (the program
// itself first, left out here) after the configured extra arguments. Refused, before anything
// is started, when an argument is not text Windows can carry or a command line would be longer
// than the installer or Windows takes.
Result<std::vector<std::string>> installer_arguments(
    const InstallerCall& call, const std::vector<std::string>& process_arguments,
    const std::vector<std::string>& installer_args);

}  // namespace parvane::update
