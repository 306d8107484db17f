#pragma once

#include <string_view>

namespace parvane::shell {

// A modal error box with an OK button; returns once the user has dismissed it. A box that
// cannot be shown is ignored.
void show_error_dialog(std::string_view caption, std::string_view text) noexcept;

}  // namespace parvane::shell
