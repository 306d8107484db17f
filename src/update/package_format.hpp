#pragma once

// What kind of file a downloaded package is, told from its first bytes.

#include <string_view>

#include "platform/result.hpp"

namespace parvane::update {

enum class PackageFormat {
  zip,         // an archive holding the installer
  executable,  // "MZ": an executable installer
  msi,         // an OLE compound file: a Windows Installer package
};

// "invalid updater binary format" for anything shorter than two bytes or of no known kind.
Result<PackageFormat> recognise_package(std::string_view bytes);

}  // namespace parvane::update
