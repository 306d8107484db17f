#pragma once

// The engine seam of the Win32 backend, as a WebView2 backend will fill it: the engine reports
// what its pages do as the framework's plain values (engine_events.hpp) to PageEvents, and
// carries out what the window asks of it through PageEngine. Plain C++, no Windows header: what
// an engine reports is decided above it, by the web view's WebViewHost, and the same rules are
// tested with an engine double of the tests' own.
//
// How WebView2's events map onto it:
//  - NavigationStarting (its address, IsRedirected, IsUserInitiated) -> navigation_starting;
//    the top-level document's only, so one answer covers the shell's schemes and the window's
//    policy. A stop cancels the navigation.
//  - ContentLoading / NavigationCompleted of a new document -> document_committed.
//  - WebResourceRequested on http://<scheme>.localhost/* -> resource_requested, with the
//    request's method, address, headers and a reader of its body; the responder's answer becomes
//    the engine's response, posted back to the main thread.
//  - WebMessageReceived (its text, Source, and the frame it came from) -> message_received.
//  - NewWindowRequested -> new_window_requested; the engine's own window is always refused.
//  - DownloadStarting -> download_starting; a cancel cancels it, otherwise the engine asks the
//    user where to save.

#include <string>

#include "framework/engine_events.hpp"
#include "framework/web_content.hpp"
#include "framework/window.hpp"

namespace parvane::framework::win32 {

// What the engine reports of its page, on the main thread.
class PageEvents {
 public:
  virtual NavigationAnswer navigation_starting(const NavigationStart& start) = 0;
  virtual void document_committed(const std::string& url) = 0;
  // Never makes a window; the answer may load the address in this one.
  virtual NavigationAnswer new_window_requested(const NewWindowRequest& request) = 0;
  // A request on one of the shell's custom schemes; the responder may answer later, from any
  // thread.
  virtual void resource_requested(WebRequest request, WebResponder responder) = 0;
  // What became of it; the engine has nothing to carry out either way.
  virtual MessageOutcome message_received(PostedMessage message) = 0;
  virtual DownloadAnswer download_starting(const DownloadStart& download) = 0;

 protected:
  ~PageEvents() = default;
};

// A web engine inside a window.
class PageEngine {
 public:
  virtual ~PageEngine() = default;
  // Loads `url`: the shell's own choice, reported to PageEvents like any other navigation.
  virtual void navigate(const std::string& url) = 0;
  // Follows the client area of the parent window (in its pixels).
  virtual void resize(int width, int height) = 0;
  // The address of the document it shows.
  virtual std::string url() const = 0;
  // Evaluates `script` in the page's top-level document; an engine without a page has nothing to
  // run it in.
  virtual void eval_script(const std::string& script) = 0;
  // Opens or closes the engine's inspector, where there is one.
  virtual void toggle_devtools() = 0;
};

}  // namespace parvane::framework::win32
