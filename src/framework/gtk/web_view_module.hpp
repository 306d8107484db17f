#pragma once

// The seam between the backend's core, linked into every program, and the web view module
// (libparvane-webview.so), which holds everything that touches GTK and WebKit. Linking those
// costs a program well over 100 ms at process start before main() runs, so the core loads the
// module only when the first window is on its way, after the server has been started.
//
// The module is built from the same tree as the programs that load it: the calls pass C++ types
// (std::string, Result, std::unique_ptr), so both sides must agree on their layout, which the
// version number alone cannot check. The module calls back into the core only through the
// interfaces handed to it; it needs no symbol of the executable.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/browser_keys.hpp"
#include "framework/engine_events.hpp"
#include "framework/rgba_image.hpp"
#include "platform/result.hpp"

namespace parvane::framework::gtk {

// Raised whenever a declaration in this file changes.
inline constexpr std::uint32_t kWebViewModuleVersion = 9;

// The name of the module's entry point: extern "C" WebViewModule* <name>(std::uint32_t version).
inline constexpr const char* kWebViewModuleEntryPoint = "parvane_web_view_module";

// The core's side of one window: its WebViewHost decides, the module carries out. Called on the
// main thread from GTK's signal handlers; the core keeps every exception, fatal errors included,
// from coming back out.
class WindowHost {
 public:
  // The user or the system asked the window to close; it will be destroyed next.
  virtual void close_requested() noexcept = 0;
  // The window is gone. The host may delete the WebViewWindow from inside this call.
  virtual void destroyed() noexcept = 0;
  // Size, position, focus or theme changed; any kind but the close request and destruction.
  virtual void changed(const WindowEvent& event) noexcept = 0;
  // A request on one of the web context's schemes from this window's web view; `request`
  // carries no sender yet. The responder may answer later, from any thread.
  virtual void scheme_request(WebRequest request, WebResponder responder) noexcept = 0;
  // A string a document of the web view posted with window.ipc.postMessage.
  virtual void script_message(PostedMessage message) noexcept = 0;
  // Whether a navigation of any frame may go ahead into the shell's own schemes
  // (WebViewHost::may_enter).
  virtual bool may_enter(const NavigationStart& start) noexcept = 0;
  // The page asks to take the window elsewhere, or for a new window (see
  // WindowOptions::navigation_policy).
  virtual NavigationAnswer navigation_requested(const NavigationRequest& request) noexcept = 0;
  // The web view committed a new top-level document.
  virtual void document_committed(std::string url) noexcept = 0;
  // A page of the web view offers a download.
  virtual DownloadAnswer download_starting(const DownloadStart& download) noexcept = 0;
  // The user pressed a key (or turned the wheel with a modifier) over a page shown at
  // `current_zoom`: what the window does about it.
  virtual BrowserCommand browser_input(const BrowserInput& input, double current_zoom) noexcept = 0;

 protected:
  ~WindowHost() = default;
};

// A top-level window whose only child is a web view.
class WebViewWindow {
 public:
  // Destroys the window if it still exists, without telling its host.
  virtual ~WebViewWindow() = default;
  // Asks the window to close, exactly as the title bar's close button does; a save dialog of its
  // web view's downloads that is up ends first, as cancelled, so that it cannot hold the close.
  virtual void request_close() = 0;
  // Shows the window, raises it and gives it the focus.
  virtual void present() = 0;
  // Destroys the window now, without a close request; the host still hears destroyed().
  virtual void destroy() = 0;
  virtual WindowStatus status() const = 0;
  virtual std::string url() const = 0;
  virtual void eval_script(const std::string& script) = 0;
  virtual void toggle_maximize() = 0;
  virtual void toggle_devtools() = 0;
};

// The module's state: GTK, then the one web context. Main thread only. Lives as long as the
// process: the module is never unloaded.
class WebViewModule {
 public:
  // Initialises GTK and makes `default_icons` the icons of every window that sets none.
  virtual Result<void> start_window_system(const std::vector<RgbaImage>& default_icons) = 0;
  // Creates the web context, with its data and cache in the folders `storage_dir`/data and
  // `storage_dir`/cache (made already), and the custom `schemes` served to its web views, if
  // there is none yet. An empty `storage_dir`: there is no folder to keep anything in, and pages
  // keep what they store for this start only. Needs the window system.
  // Messages longer than `max_message_bytes` are dropped in the page, and calls that
  // `early_refusals` refuse leave it without their payload.
  virtual void start_web_context(const std::filesystem::path& storage_dir,
                                 const std::vector<std::string>& schemes,
                                 std::size_t max_message_bytes,
                                 const std::optional<EarlyRefusalRules>& early_refusals) = 0;
  // Starts the processes of a web view ahead of the first window, while the caller waits for
  // something else (the server): a web view outside any window, on an empty page, which the next
  // create_window takes. Needs the web context; a second call does nothing.
  virtual void prepare_web_view() = 0;
  // Shows a window and starts loading options.url. Its top-level frame runs `scripts` at the
  // start of every document, in order; every frame has window.ipc.postMessage before them.
  // Needs the web context; `host` must outlive the window.
  virtual std::unique_ptr<WebViewWindow> create_window(const WindowOptions& options,
                                                       const std::vector<std::string>& scripts,
                                                       WindowHost& host) = 0;
  virtual std::vector<Monitor> monitors() const = 0;
  virtual std::optional<Monitor> primary_monitor() const = 0;
  virtual std::optional<PhysicalPosition> cursor_position() const = 0;

 protected:
  ~WebViewModule() = default;
};

// The module's entry point: its one instance, or null when `version` is not
// kWebViewModuleVersion.
using WebViewModuleEntryPoint = WebViewModule* (*)(std::uint32_t version);

}  // namespace parvane::framework::gtk
