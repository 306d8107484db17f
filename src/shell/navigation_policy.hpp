#pragma once

#include <string>

#include "framework/app.hpp"

namespace parvane::shell {

// Where pages may take the main window, on `application_origin` (the server's address): the
// decision of appdef::decide_navigation, carried out. Web and mail addresses the user clicked go
// to the default handler (one in a moment, so that a page cannot open a flood of them from one
// click); every hand-off and refusal is written to standard error, at a rate a page cannot
// flood.
framework::NavigationPolicy main_window_navigation_policy(std::string application_origin);

}  // namespace parvane::shell
