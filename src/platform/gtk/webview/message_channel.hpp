#pragma once

// The name under which the web-process extension sends a document's message to its web view
// (see ../webext/sender_extension.cpp); its parameters are (ay text, s document address,
// b top-level frame).

namespace parvane::platform::gtk {

inline constexpr const char* kChannelMessageName = "parvane-bridge-message";

}  // namespace parvane::platform::gtk
