#include "update/update_platform.hpp"

#include "appdef/recorded_installer_kind.hpp"

namespace parvane::update {
namespace {

// The processor this program was compiled for; empty for one the feed has no name for.
std::string build_arch() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86_64";
#elif defined(__i386__) || defined(_M_IX86)
  return "x86";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "aarch64";
#elif defined(__arm__) || defined(_M_ARM)
  return "arm";
#else
  return "";
#endif
}

// The kind scripts/package wrote into this executable; an unpackaged build has none.
std::optional<InstallerKind> recorded_kind() {
  const std::optional<std::string> kind = appdef::recorded_installer_kind();
  if (!kind) {
    return std::nullopt;
  }
  return *kind == "nsis" ? InstallerKind::nsis : InstallerKind::msi;
}

}  // namespace

UpdatePlatform current_update_platform() {
#if defined(_WIN32)
  return {.os = "windows", .arch = build_arch(), .installer_kind = recorded_kind()};
#else
  return {.os = "linux", .arch = build_arch(), .installer_kind = recorded_kind()};
#endif
}

UpdatePlatform windows_update_platform() {
  return {.os = "windows", .arch = build_arch()};
}

std::string bundle_type_name(std::optional<InstallerKind> kind) {
  if (!kind) {
    return "unknown";
  }
  return *kind == InstallerKind::nsis ? "nsis" : "msi";
}

}  // namespace parvane::update
