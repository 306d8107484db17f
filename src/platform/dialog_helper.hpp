#pragma once

// The helper program that shows message boxes on systems where the shell's own UI thread
// cannot (see os::show_error_message_box). It lives beside the shell's executable.

namespace parvane::os {

inline constexpr const char* kDialogHelperName = "tessory-shell-dialog";

}  // namespace parvane::os
