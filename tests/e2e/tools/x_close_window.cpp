// x_close_window <exact title>
//
// Asks every window titled exactly <title> on $DISPLAY to close, the way a window manager does
// for the title bar's close button: a WM_PROTOCOLS / WM_DELETE_WINDOW client message. Xvfb runs
// no window manager, so tests send it themselves. Exits 0 when at least one window got the
// message, 1 when none has that title, 2 on a usage or display error.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::string> utf8_title(Display* display, Window window) {
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, net_wm_name, 0, 1 << 16, False, utf8_string, &type,
                         &format, &count, &remaining, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::optional<std::string> title;
  if (type == utf8_string && format == 8) {
    title = std::string(reinterpret_cast<const char*>(data), count);
  }
  XFree(data);
  return title;
}

// The legacy name, for clients that set no _NET_WM_NAME.
std::optional<std::string> legacy_title(Display* display, Window window) {
  XTextProperty property{};
  if (XGetWMName(display, window, &property) == 0 || property.value == nullptr) {
    return std::nullopt;
  }
  char** list = nullptr;
  int count = 0;
  std::optional<std::string> title;
  if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && count > 0) {
    title = list[0];
  }
  if (list != nullptr) {
    XFreeStringList(list);
  }
  XFree(property.value);
  return title;
}

bool titled(Display* display, Window window, const std::string& wanted) {
  std::optional<std::string> title = utf8_title(display, window);
  if (!title) {
    title = legacy_title(display, window);
  }
  return title == wanted;
}

// Every window below `parent`: with a window manager, clients sit inside its frames.
void collect(Display* display, Window parent, const std::string& wanted,
             std::vector<Window>& found) {
  Window root = 0;
  Window parent_of = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &parent_of, &children, &count) == 0) {
    return;
  }
  for (unsigned int i = 0; i < count; ++i) {
    if (titled(display, children[i], wanted)) {
      found.push_back(children[i]);
    } else {
      collect(display, children[i], wanted, found);
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
}

void send_delete_window(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: x_close_window <exact title>\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x_close_window: cannot open display\n");
    return 2;
  }
  std::vector<Window> found;
  collect(display, DefaultRootWindow(display), argv[1], found);
  for (Window window : found) {
    send_delete_window(display, window);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return found.empty() ? 1 : 0;
}
