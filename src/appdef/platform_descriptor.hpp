#pragma once

// Every value that differs between the platforms and that a page can see: path separator and
// list delimiter, the form of custom-scheme addresses, the OS name. Windows reaches a custom
// scheme <s> as http://<s>.localhost; WebKitGTK registers <s> itself and pages see
// <s>://localhost. Code takes a descriptor instead of asking the build, so tests on Linux cover
// the Windows values too.

#include <string>
#include <string_view>

namespace parvane::appdef {

// The custom scheme of the application origin, and the one of the bridge's command endpoint.
inline constexpr std::string_view kAppOriginScheme = "parvane";
inline constexpr std::string_view kCommandScheme = "ipc";

enum class PathStyle { posix, windows };

struct PlatformDescriptor {
  std::string_view os_name;  // "linux" or "windows"
  PathStyle path_style;
  std::string_view path_separator;
  std::string_view path_delimiter;
  // True where a custom scheme <s> is served as http://<s>.localhost (Windows).
  bool custom_schemes_as_localhost_hosts;

  // The address prefix of custom scheme `scheme`, ending in "/": "parvane://localhost/" or
  // "http://parvane.localhost/". Page-side convertFileSrc builds the same form.
  std::string custom_scheme_base(std::string_view scheme) const;
  // The application origin, without a trailing "/".
  std::string app_origin() const;
};

const PlatformDescriptor& windows_platform();
const PlatformDescriptor& linux_platform();
// The descriptor of the platform this program was built for.
const PlatformDescriptor& this_platform();

}  // namespace parvane::appdef
