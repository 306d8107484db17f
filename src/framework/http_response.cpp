#include "framework/http_response.hpp"

#include <algorithm>
#include <cctype>

namespace parvane::framework {

bool header_name_equals(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (header_name_equals(key, name)) {
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace parvane::framework
