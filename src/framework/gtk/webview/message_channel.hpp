#pragma once

// The name under which the web-process extension sends a document's message to its web view
// (see ../webext/sender_extension.cpp); its parameters are (ay text, s document address,
// b top-level frame).

namespace parvane::framework::gtk {

inline constexpr const char* kChannelMessageName = "parvane-bridge-message";

// The settings the extension reads when a web process starts: (s message name, t longest
// message in bytes, b whether it refuses calls itself, s the application origin's scheme, as the
// shell's custom schemes, b custom schemes as localhost hosts, as commands open to pages outside
// the application origin).
inline constexpr const char* kChannelSettingsType = "(stbsasbas)";

}  // namespace parvane::framework::gtk
