#include "shell/error_dialog.hpp"

#include "platform/os.hpp"

namespace parvane::shell {

void show_error_dialog(std::string_view caption, std::string_view text) noexcept {
  try {
    os::show_error_message_box(caption, text);
  } catch (...) {
    // The caller goes on whether or not the user saw the box.
  }
}

}  // namespace parvane::shell
