#pragma once

// The engine of a top-level window of the Win32 backend. The web view proper (WebView2) plugs in
// here, behind PageEngine (page_engine.hpp): the window owns one, created with it, sized with its
// client area and destroyed with it, and the engine reports its page's events to the window's
// PageEvents. Everything else about windows (the message loop, close requests, titles, icons,
// sizes) is the window's and needs no web engine.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/win32/page_engine.hpp"

namespace parvane::framework::win32 {

// The engine of a new window `parent`, reporting to `events`, whose top-level documents run
// `scripts` at their start; it loads nothing until asked. Null when it cannot be made.
std::unique_ptr<PageEngine> create_page_engine(HWND parent, const WindowOptions& options,
                                               const std::vector<std::string>& scripts,
                                               PageEvents& events);

}  // namespace parvane::framework::win32
