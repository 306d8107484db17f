// x_settings <scale> [<later scale>...]
//
// A desktop's settings daemon in miniature: owns the display's XSETTINGS selection and offers one
// setting, Gdk/WindowScalingFactor, at the first <scale>. Each SIGUSR1 publishes the next one, as
// when the user changes the display's scale while programs run. Prints "ready" once it owns the
// selection and "set <n>" after each change; runs until it is ended. Exits 1 when another
// settings manager runs, 2 on a usage or display error.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kScaleSetting = "Gdk/WindowScalingFactor";

void put32(std::vector<unsigned char>& out, std::uint32_t value) {
  // Written in the byte order the data announces below: least significant byte first.
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<unsigned char>(value >> shift));
  }
}

std::vector<unsigned char> settings_data(std::uint32_t serial, int scale) {
  std::vector<unsigned char> data = {LSBFirst, 0, 0, 0};
  put32(data, serial);
  put32(data, 1);  // one setting
  const std::string name = kScaleSetting;
  data.push_back(0);  // an integer
  data.push_back(0);
  data.push_back(static_cast<unsigned char>(name.size() & 0xFF));
  data.push_back(static_cast<unsigned char>(name.size() >> 8));
  data.insert(data.end(), name.begin(), name.end());
  while (data.size() % 4 != 0) {
    data.push_back(0);
  }
  put32(data, serial);  // when it last changed
  put32(data, static_cast<std::uint32_t>(scale));
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: x_settings <scale> [<later scale>...]\n", stderr);
    return 2;
  }
  // Taken by sigwait below, never delivered.
  sigset_t step;
  sigemptyset(&step);
  sigaddset(&step, SIGUSR1);
  sigprocmask(SIG_BLOCK, &step, nullptr);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("x_settings: cannot open the display\n", stderr);
    return 2;
  }
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const Atom selection =
      XInternAtom(display, ("_XSETTINGS_S" + std::to_string(screen)).c_str(), False);
  const Atom settings_atom = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
  const Atom manager = XInternAtom(display, "MANAGER", False);
  if (XGetSelectionOwner(display, selection) != None) {
    std::fputs("x_settings: another settings manager runs\n", stderr);
    return 1;
  }
  const Window owner = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(display, owner, PropertyChangeMask);

  std::uint32_t serial = 0;
  const auto publish = [&](int scale) {
    const std::vector<unsigned char> data = settings_data(serial++, scale);
    XChangeProperty(display, owner, settings_atom, settings_atom, 8, PropModeReplace, data.data(),
                    static_cast<int>(data.size()));
    XSync(display, False);
  };
  publish(std::atoi(argv[1]));

  // The time stamp of the property change, for the selection and the announcement.
  XEvent event;
  XWindowEvent(display, owner, PropertyChangeMask, &event);
  const Time now = event.xproperty.time;
  XSetSelectionOwner(display, selection, owner, now);
  if (XGetSelectionOwner(display, selection) != owner) {
    std::fputs("x_settings: could not take the selection\n", stderr);
    return 1;
  }
  XClientMessageEvent announce{};
  announce.type = ClientMessage;
  announce.window = root;
  announce.message_type = manager;
  announce.format = 32;
  announce.data.l[0] = static_cast<long>(now);
  announce.data.l[1] = static_cast<long>(selection);
  announce.data.l[2] = static_cast<long>(owner);
  XSendEvent(display, root, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&announce));
  XSync(display, False);
  std::cout << "ready" << std::endl;

  for (int next = 2;; ++next) {
    int signal = 0;
    sigwait(&step, &signal);
    if (next < argc) {
      publish(std::atoi(argv[next]));
      std::cout << "set " << argv[next] << std::endl;
    }
  }
}
