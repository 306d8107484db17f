// Until the WebView2 backend exists, a window shows the address of its page as text: the window,
// its size and its lifetime are real, the address it loads goes through the window's host like
// any engine's, and a person (or a test) can see where it would navigate.

#include "framework/win32/page_view.hpp"
#include "platform/win32/wide.hpp"

namespace parvane::framework::win32 {
namespace {

class AddressText final : public PageEngine {
 public:
  AddressText(HWND label, PageEvents& events) : label_(label), events_(events) {}

  void navigate(const std::string& url) override {
    if (events_.navigation_starting({.url = url, .is_redirect = false, .user_gesture = false}) !=
        NavigationAnswer::proceed) {
      return;
    }
    url_ = url;
    ::SetWindowTextW(label_, os::win32::widen(url_).c_str());
    events_.document_committed(url_);
  }
  void resize(int width, int height) override { ::MoveWindow(label_, 0, 0, width, height, TRUE); }
  std::string url() const override { return url_; }
  // No page, so no script to run and nothing to inspect: the bridge's replies and events have
  // no page to reach until the web view exists.
  void eval_script(const std::string&) override {}
  void toggle_devtools() override {}

 private:
  HWND label_;  // a child of the window: destroyed with it
  PageEvents& events_;
  std::string url_;
};

}  // namespace

std::unique_ptr<PageEngine> create_page_engine(HWND parent, const WindowOptions&,
                                               const std::vector<std::string>&,
                                               PageEvents& events) {
  HWND label =
      ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, 0, 0,
                        0, 0, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (label == nullptr) {
    return nullptr;
  }
  return std::make_unique<AddressText>(label, events);
}

}  // namespace parvane::framework::win32
