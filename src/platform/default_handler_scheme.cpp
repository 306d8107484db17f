#include "platform/default_handler_scheme.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace parvane::os {

bool is_web_or_mail_address(std::string_view address) {
  constexpr std::array<std::string_view, 3> kPrefixes{"http:", "https:", "mailto:"};
  for (std::string_view prefix : kPrefixes) {
    if (address.size() >= prefix.size() &&
        std::equal(prefix.begin(), prefix.end(), address.begin(), [](char a, char b) {
          // std::tolower is undefined for negative values, which a plain char may hold.
          return a == std::tolower(static_cast<unsigned char>(b));
        })) {
      return true;
    }
  }
  return false;
}

}  // namespace parvane::os
