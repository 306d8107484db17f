#pragma once

// The seam between a top-level window of the Win32 backend and what shows its page. The web view
// proper (WebView2) plugs in here: the window owns one WebContent, created with it, sized with
// its client area and destroyed with it. Everything else about windows (the message loop, close
// requests, titles, icons, sizes) is the window's and needs no web engine.

#include <windows.h>

#include <memory>
#include <string>

#include "framework/app.hpp"

namespace parvane::framework::win32 {

class WebContent {
 public:
  virtual ~WebContent() = default;
  // Follows the client area of the parent window (in its pixels).
  virtual void resize(int width, int height) = 0;
  // The address of the document it shows.
  virtual std::string url() const = 0;
  // Evaluates `script` in the page; a content without a script engine has nothing to run it in.
  virtual void eval_script(const std::string& script) = 0;
  // Opens or closes the engine's inspector, where there is one.
  virtual void toggle_devtools() = 0;
};

// The content of a new window `parent`, starting on options.url. Null when it cannot be made.
std::unique_ptr<WebContent> create_web_content(HWND parent, const WindowOptions& options);

}  // namespace parvane::framework::win32
