// Until the WebView2 backend exists, a window shows the address of its page as text: the window,
// its size and its lifetime are real, and a person (or a test) can see where it would navigate.

#include "framework/win32/page_view.hpp"
#include "platform/win32/wide.hpp"

namespace parvane::framework::win32 {
namespace {

class AddressText final : public WebContent {
 public:
  AddressText(HWND label, std::string url) : label_(label), url_(std::move(url)) {}

  void resize(int width, int height) override { ::MoveWindow(label_, 0, 0, width, height, TRUE); }
  std::string url() const override { return url_; }
  // No page, so no script to run and nothing to inspect: the bridge's replies and events have
  // no page to reach until the web view exists.
  void eval_script(const std::string&) override {}
  void toggle_devtools() override {}

 private:
  HWND label_;  // a child of the window: destroyed with it
  std::string url_;
};

}  // namespace

std::unique_ptr<WebContent> create_web_content(HWND parent, const WindowOptions& options) {
  const std::wstring text = os::win32::widen(options.url);
  HWND label = ::CreateWindowExW(0, L"STATIC", text.c_str(),
                                 WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, 0, 0, 0, 0,
                                 parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (label == nullptr) {
    return nullptr;
  }
  return std::make_unique<AddressText>(label, options.url);
}

}  // namespace parvane::framework::win32
