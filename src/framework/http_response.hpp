#pragma once

// A response to a request on one of the shell's custom schemes, as a plain value: the web view
// backend turns it into the engine's own response.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parvane::framework {

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they are sent
  std::string body;                                          // bytes

  // The first header named `name`, compared without regard to ASCII case.
  std::optional<std::string_view> header(std::string_view name) const;
};

// Header names compare without regard to ASCII case.
bool header_name_equals(std::string_view a, std::string_view b);

}  // namespace parvane::framework
