#pragma once

// The helper program that shows message boxes on systems where the shell's own UI thread
// cannot (see os::show_error_message_box). It lives beside the shell's executable.

namespace parvane::os {

inline constexpr const char* kDialogHelperName = "tessory-shell-dialog";
// Set in the helper's environment to the shell's process id: a helper whose shell has gone
// ends instead of leaving its box on the screen.
inline constexpr const char* kDialogParentVariable = "PARVANE_DIALOG_PARENT";

}  // namespace parvane::os
