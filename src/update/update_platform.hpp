#pragma once

// What the update feed sees of the machine: the operating-system and processor names of the
// platform keys and the URL template, and the installer kind this copy was packaged with.

#include <optional>
#include <string>

namespace parvane::update {

enum class InstallerKind { nsis, msi };

struct UpdatePlatform {
  std::string os;                               // "windows" on Windows, "linux" on Linux
  std::string arch;                             // "x86_64", "x86", "arm" or "aarch64"
  std::optional<InstallerKind> installer_kind;  // none recorded: unknown
};

// The values of the platform this program was built for.
UpdatePlatform current_update_platform();
// The Windows values, whatever the build platform: tests hand them in to check what a Windows
// copy sends and chooses.
UpdatePlatform windows_update_platform();

// "nsis", "msi", or "unknown" when no kind is recorded.
std::string bundle_type_name(std::optional<InstallerKind> kind);

}  // namespace parvane::update
