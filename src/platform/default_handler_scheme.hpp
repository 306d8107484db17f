#pragma once

#include <string_view>

namespace parvane::os {

// True for an address open_with_default_handler may pass on: http:, https: or mailto: in any
// letter case.
bool is_web_or_mail_address(std::string_view address);

}  // namespace parvane::os
