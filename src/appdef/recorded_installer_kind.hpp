#pragma once

// The installer kind the packaging step wrote into this executable. The executable carries a
// marker: a tag found nowhere else in it, followed by a field of NUL bytes. scripts/package finds
// the tag in the finished executable and writes "nsis" or "msi" into the field; an executable
// that was never packaged keeps the NULs.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace parvane::appdef {

inline constexpr std::string_view kInstallerKindTag = "PARVANE:INSTALLER-KIND:";
inline constexpr std::size_t kInstallerKindFieldSize = 16;

// "nsis" or "msi", read from a marker field: the text before the first NUL. Anything else,
// including an empty field, is no kind at all.
std::optional<std::string> installer_kind_from_field(std::string_view field);

// The kind recorded in the running executable, read afresh from its marker.
std::optional<std::string> recorded_installer_kind();

}  // namespace parvane::appdef
