/*
 * Turns Win32 monitor handles into the framework's Monitor values, singly in describe_monitor or
 * together in all_monitors, whose enumeration callback appends to a vector passed by address.
 */
#include "framework/win32/monitors.hpp"

#include "platform/win32/wide.hpp"

namespace parvane::framework::win32 {
namespace {

BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM found) {
  if (std::optional<Monitor> described = describe_monitor(monitor)) {
    reinterpret_cast<std::vector<Monitor>*>(found)->push_back(*described);
  }
  // TRUE keeps the enumeration going, so a monitor that cannot be described is left out and the
  // rest still follow.
  return TRUE;
}

}  // namespace

std::optional<Monitor> describe_monitor(HMONITOR monitor) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || !::GetMonitorInfoW(monitor, &info)) {
    return std::nullopt;
  }
  const RECT& area = info.rcMonitor;
  const RECT& work = info.rcWork;
  // Sizes are differences of edges: a left edge of -1920 and a right edge of 0 give x = -1920 and
  // width 1920.
  return Monitor{
      .name = os::win32::narrow(info.szDevice),
      .position = {area.left, area.top},
      .size = {area.right - area.left, area.bottom - area.top},
      .work_area_position = {work.left, work.top},
      .work_area_size = {work.right - work.left, work.bottom - work.top},
      .scale_factor = 1,
  };
}

std::vector<Monitor> all_monitors() {
  std::vector<Monitor> found;
  ::EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace parvane::framework::win32
