#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "framework/app.hpp"
#include "framework/win32/page_view.hpp"
#include "framework/win32/web_view_route.hpp"
#include "platform/result.hpp"

namespace parvane::framework::win32 {

class Win32App;

// One top-level window: a frame whose client area holds the window's web engine, whose events go
// through the window's route to its WebViewHost.
class TopLevelWindow final : public Window {
 public:
  TopLevelWindow(Win32App& app, std::string label);
  TopLevelWindow(const TopLevelWindow&) = delete;
  TopLevelWindow& operator=(const TopLevelWindow&) = delete;
  // Destroys the native window if it still exists, without telling the application.
  ~TopLevelWindow() override;

  // Registers the window class with `icon` as every window's icon; once, before open().
  static Result<void> register_class(HICON icon);
  // Creates and shows the native window; called once, right after construction.
  Result<void> open(const WindowOptions& options);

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
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

  Win32App& app_;
  std::string label_;
  HWND window_ = nullptr;
  // Declared before the engine, which reports to it: it goes after the engine.
  std::unique_ptr<WebViewRoute> route_;
  std::unique_ptr<PageEngine> content_;
};

}  // namespace parvane::framework::win32
