#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/backend_app.hpp"
#include "framework/gtk/event_loop.hpp"
#include "framework/gtk/web_view_module.hpp"
#include "framework/web_view_host.hpp"

namespace parvane::framework::gtk {

class GlibApp;

// The application's side of one window: its label, its listeners' events, the host that decides
// for its web view, and the module's window it owns.
class AppWindow final : public Window, private WindowHost {
 public:
  AppWindow(GlibApp& app, std::string label);
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  // Shows the module's window; called once, right after construction.
  void open(WebViewModule& module, const WindowOptions& options);

  const std::string& label() const override { return label_; }
  App& app() override;
  void request_close() override;
  void present() override;
  void destroy() override;
  WindowStatus status() const override;
  std::string url() const override;
  void eval_script(const std::string& script) override;
  void toggle_maximize() override;
  void toggle_devtools() override;

 private:
  void close_requested() noexcept override;
  void destroyed() noexcept override;
  void changed(const WindowEvent& event) noexcept override;
  void scheme_request(WebRequest request, WebResponder responder) noexcept override;
  void script_message(PostedMessage message) noexcept override;
  bool may_enter(const NavigationStart& start) noexcept override;
  NavigationAnswer navigation_requested(const NavigationRequest& request) noexcept override;
  void document_committed(std::string url) noexcept override;
  DownloadAnswer download_starting(const DownloadStart& download) noexcept override;
  BrowserCommand browser_input(const BrowserInput& input, double current_zoom) noexcept override;

  GlibApp& app_;
  std::string label_;
  // Made in open(), before the module's window that reports to it.
  std::optional<WebViewHost> host_;
  std::unique_ptr<WebViewWindow> window_;
};

// The application on the GLib main loop, which is all the setup step needs. GTK and WebKit live
// in the web view module, loaded with the window system.
class GlibApp final : public BackendApp {
 public:
  explicit GlibApp(AppParts parts);

  void prepare_windows() override;
  Result<void> keep_web_storage_of(const std::vector<std::string>& origins) override;
  Result<void> web_storage_status() const override;
  std::vector<Monitor> monitors() const override;
  std::optional<Monitor> primary_monitor() const override;
  std::optional<PhysicalPosition> cursor_position() const override;

  // For the windows.
  EventLoop& event_loop() { return loop_; }

 private:
  SystemLoop& loop() override { return loop_; }
  // The web view module, GTK and the default window icon, set up once; the outcome is kept for
  // later windows.
  Result<void> window_system() override;
  Result<std::unique_ptr<Window>> open_window(const WindowOptions& options) override;
  Result<void> web_context();

  EventLoop loop_;
  std::optional<Result<void>> window_system_;
  WebViewModule* module_ = nullptr;  // set by a successful window_system()
  // Created with the first window: an application that fails before it has one leaves no data
  // folder behind.
  bool web_context_started_ = false;
  // Why the web context keeps nothing in the app data folder, once it has started.
  Result<void> web_storage_;
};

}  // namespace parvane::framework::gtk
