#pragma once

// The updater's commands of an application built without a feed: each answers that the updater
// is off, so that a page learns why instead of calling a command nobody offers.

#include "bridge/command_router.hpp"

namespace parvane::update {

inline constexpr const char* kUpdaterOff =
    "The updater is off: this application was built without an update feed (no \"updater\" in "
    "its application file).";

void add_updater_off_commands(bridge::CommandRouter& commands);

}  // namespace parvane::update
