/*
 * Creates a native window, fills its client area with a page engine and turns window messages into
 * calls on the application and the engine. The class must be registered before open(), which makes
 * the frame, the route and the engine in that order. procedure finds the object through a pointer
 * in the window's user data and passes the message to handle(). Destruction ends in WM_NCDESTROY,
 * where the application is told, unless the pointer was cleared beforehand.
 */
#include "framework/win32/top_level_window.hpp"

#include "framework/win32/monitors.hpp"
#include "framework/win32/win32_app.hpp"
#include "platform/os.hpp"
#include "platform/win32/wide.hpp"

namespace parvane::framework::win32 {
namespace {

constexpr const wchar_t* kWindowClass = L"ParvaneWindow";
// open() computes the frame from the same styles it creates the window with; if they differed, the
// client area would miss the requested inner size.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kExtendedStyle = 0;

}  // namespace

TopLevelWindow::TopLevelWindow(Win32App& app, std::string label)
    : app_(app), label_(std::move(label)) {}

TopLevelWindow::~TopLevelWindow() {
  // Null once WM_NCDESTROY has been handled, or when open() made no window. With the user data
  // cleared first, the messages of the destruction go to DefWindowProcW and not to handle().
  if (window_ != nullptr) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
}

Result<void> TopLevelWindow::register_class(HICON icon) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = &TopLevelWindow::procedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.hIcon = icon;
  window_class.hIconSm = icon;
  window_class.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // Windows takes a system colour in place of a brush as its index plus one.
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = kWindowClass;
  if (::RegisterClassExW(&window_class) == 0) {
    return os::last_os_error();
  }
  return {};
}

Result<void> TopLevelWindow::open(const WindowOptions& options) {
  // The program declares no DPI awareness, so the system scales it: one of its pixels is one
  // logical pixel, and the inner size needs no scaling of its own.
  RECT frame{0, 0, options.inner_width, options.inner_height};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExtendedStyle);
  const std::wstring title = os::win32::widen(options.title);
  // The adjusted frame starts at negative coordinates, hence the differences: with 8-pixel side
  // borders an inner width of 800 becomes -8 to 808, so 816. `this` reaches procedure as the
  // creation parameter in WM_NCCREATE.
  window_ = ::CreateWindowExW(kExtendedStyle, kWindowClass, title.c_str(), kStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                              nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) {
    return os::last_os_error();
  }
  // One web view, labelled like the window; WebView2 serves custom schemes as localhost hosts.
  route_ = std::make_unique<WebViewRoute>(
      app_.web_content(), WebViewHostSetup{.window_label = label_,
                                           .webview_label = label_,
                                           .navigation_policy = options.navigation_policy,
                                           .custom_schemes_as_localhost_hosts = true});
  content_ = create_page_engine(
      window_, options, route_->document_start_scripts(options.initialization_script), *route_);
  if (!content_) {
    // Read before DestroyWindow, which can overwrite the thread's last error. Clearing the user
    // data keeps the application from hearing of a window that never opened.
    Error error = os::last_os_error();
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
    window_ = nullptr;
    return Error("cannot create the web content of the window").caused_by(error);
  }
  RECT client;
  ::GetClientRect(window_, &client);
  // A client rectangle starts at 0,0, so right and bottom are its width and height. Any WM_SIZE
  // sent during creation found no engine to resize.
  content_->resize(client.right, client.bottom);
  // Attached before load(), which navigates only when the route has an engine.
  route_->attach(*content_);
  route_->load(options.url);
  ::ShowWindow(window_, SW_SHOWNORMAL);
  ::UpdateWindow(window_);
  return {};
}

App& TopLevelWindow::app() {
  return app_;
}

void TopLevelWindow::request_close() {
  // The shell's own reasons to close: the page's downloads are refused from now on.
  if (route_) {
    route_->window_closing();
  }
  // Posted, as the title bar's button would: the request arrives from the loop, never inside
  // the caller's own work.
  ::PostMessageW(window_, WM_CLOSE, 0, 0);
}

void TopLevelWindow::present() {
  ::ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
  ::SetForegroundWindow(window_);
  ::SetFocus(window_);
}

// WM_NCDESTROY is handled before DestroyWindow returns, so the application may have deleted this
// object by then.
void TopLevelWindow::destroy() {
  ::DestroyWindow(window_);
}

WindowStatus TopLevelWindow::status() const {
  WindowStatus status;
  const int length = ::GetWindowTextLengthW(window_);
  // One character more for the terminator: a title of 5 needs a buffer of 6, and the resize below
  // keeps only the characters copied.
  std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
  title.resize(static_cast<std::size_t>(::GetWindowTextW(window_, title.data(), length + 1)));
  status.title = os::win32::narrow(title);
  RECT client{};
  ::GetClientRect(window_, &client);
  // The client area's own corner, converted to screen coordinates, gives the inner position.
  POINT origin{0, 0};
  ::ClientToScreen(window_, &origin);
  status.inner_position = {origin.x, origin.y};
  status.inner_size = {client.right - client.left, client.bottom - client.top};
  RECT outer{};
  ::GetWindowRect(window_, &outer);
  status.outer_position = {outer.left, outer.top};
  status.outer_size = {outer.right - outer.left, outer.bottom - outer.top};
  status.maximized = ::IsZoomed(window_) != FALSE;
  status.minimized = ::IsIconic(window_) != FALSE;
  status.focused = ::GetForegroundWindow() == window_;
  status.visible = ::IsWindowVisible(window_) != FALSE;
  status.enabled = ::IsWindowEnabled(window_) != FALSE;
  status.always_on_top = (::GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  status.theme = "light";
  // The nearest monitor, so a window dragged off every screen still gets one.
  status.monitor = describe_monitor(::MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST));
  return status;
}

std::string TopLevelWindow::url() const {
  return content_ ? content_->url() : std::string();
}

void TopLevelWindow::eval_script(const std::string& script) {
  if (content_) {
    content_->eval_script(script);
  }
}

void TopLevelWindow::toggle_maximize() {
  ::ShowWindow(window_, ::IsZoomed(window_) ? SW_RESTORE : SW_MAXIMIZE);
}

void TopLevelWindow::toggle_devtools() {
  if (content_) {
    content_->toggle_devtools();
  }
}

LRESULT TopLevelWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // The listeners hear of the request before anything is gone; the request itself is never
      // refused.
      guard_callback(app_.message_loop(), [&] { app_.window_close_requested(*this); });
      ::DestroyWindow(window_);
      // DestroyWindow has already run WM_NCDESTROY, so `this` may be deleted: no member may be
      // touched from here on.
      return 0;
    case WM_SIZE:
      if (content_) {
        // The low word is the client width and the high word the height: 0x02580320 means 800 by
        // 600.
        content_->resize(LOWORD(lparam), HIWORD(lparam));
      }
      return 0;
    case WM_NCDESTROY: {
      // The last message the window gets; `this` is deleted by the application below.
      ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      // Keeps the destructor, which the application may run in the callback below, from destroying
      // the window again.
      window_ = nullptr;
      Win32App& app = app_;
      guard_callback(app.message_loop(), [&] { app.window_destroyed(*this); });
      return 0;
    }
    default:
      return ::DefWindowProcW(window_, message, wparam, lparam);
  }
}

LRESULT CALLBACK TopLevelWindow::procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* self = static_cast<TopLevelWindow*>(create->lpCreateParams);
    // Set here and not only from the result of CreateWindowExW, because handle() needs the handle
    // for messages that arrive during creation.
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TopLevelWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Null for messages that precede WM_NCCREATE, such as WM_GETMINMAXINFO, and again after the
  // pointer has been cleared.
  if (self == nullptr) {
    return ::DefWindowProcW(window, message, wparam, lparam);
  }
  return self->handle(message, wparam, lparam);
}

}  // namespace parvane::framework::win32
