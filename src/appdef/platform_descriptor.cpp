/*
 * Holds the fixed descriptor of each platform and derives from its scheme flag the addresses under
 * which pages see custom schemes.
 */
#include "appdef/platform_descriptor.hpp"

namespace parvane::appdef {

std::string PlatformDescriptor::custom_scheme_base(std::string_view scheme) const {
  if (custom_schemes_as_localhost_hosts) {
    return "http://" + std::string(scheme) + ".localhost/";
  }
  return std::string(scheme) + "://localhost/";
}

std::string PlatformDescriptor::app_origin() const {
  std::string base = custom_scheme_base(kAppOriginScheme);
  base.pop_back();
  return base;
}

// The descriptor is built on the first call and lives until the program ends, so callers may keep
// the reference.
const PlatformDescriptor& windows_platform() {
  static const PlatformDescriptor descriptor{
      .os_name = "windows",
      .path_style = PathStyle::windows,
      .path_separator = "\\",
      .path_delimiter = ";",
      .custom_schemes_as_localhost_hosts = true,
  };
  return descriptor;
}

const PlatformDescriptor& linux_platform() {
  static const PlatformDescriptor descriptor{
      .os_name = "linux",
      .path_style = PathStyle::posix,
      .path_separator = "/",
      .path_delimiter = ":",
      .custom_schemes_as_localhost_hosts = false,
  };
  return descriptor;
}

const PlatformDescriptor& this_platform() {
#ifdef _WIN32
  return windows_platform();
#else
  // Any build that is not for Windows gets the Linux values.
  return linux_platform();
#endif
}

}  // namespace parvane::appdef
