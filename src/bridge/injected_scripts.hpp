#pragma once

// The scripts every web view's top-level frame runs at document start, before the page's own:
// the flag and bridge object, the metadata, the core bundle, the plug-in scripts. The window's
// own initialization script follows them.

#include <string>
#include <string_view>
#include <vector>

#include "appdef/platform_descriptor.hpp"
#include "bridge/invoke_key.hpp"

namespace parvane::bridge {

struct InjectedScriptSettings {
  const InvokeKey& invoke_key;
  const appdef::PlatformDescriptor& platform;
  bool freeze_prototype = false;
};

std::vector<std::string> injected_scripts(const InjectedScriptSettings& settings,
                                          std::string_view window_label,
                                          std::string_view webview_label);

// Tells the web application that it runs inside the desktop shell; the main window's own
// initialization script.
std::string desktop_marker_script();

}  // namespace parvane::bridge
