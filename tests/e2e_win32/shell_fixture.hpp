#pragma once

// The real tessory-shell.exe under Wine, in a folder laid out as an installation: the shell, and
// beside it resources\node.exe (the real Windows Node.js runtime) and resources\next with the
// sample web application.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.hpp"
#include "support/temp_dir.hpp"

namespace parvane::testing {

struct Installation {
  bool with_server_js = true;
};

// A top-level window of another process, as the system sees it.
struct ForeignWindow {
  HWND handle = nullptr;
  std::wstring class_name;
  std::wstring title;
};

class ShellUnderTest {
 public:
  explicit ShellUnderTest(const Installation& installation);
  ShellUnderTest(const ShellUnderTest&) = delete;
  ShellUnderTest& operator=(const ShellUnderTest&) = delete;
  // Ends a shell that a failed test left running.
  ~ShellUnderTest();

  const fs::path& install_dir() const { return install_dir_; }
  const fs::path& local_app_data() const { return local_app_data_; }
  const fs::path& report_file() const { return report_file_; }
  fs::path startup_log() const { return local_app_data_ / "Parvane" / "desktop-startup.log"; }

  // Starts the shell with the test's environment plus `extra` (name, value) entries.
  void start(const os::Environment& extra = {});
  int shell_id() const { return shell_.id(); }
  // Waits until the shell has ended; its exit code.
  DWORD wait_for_exit();
  // Waits until the shell shows a top-level window of `class_name` titled `title`; nullopt when
  // the shell ends first.
  std::optional<ForeignWindow> wait_for_window(const std::wstring& class_name,
                                               const std::wstring& title);

 private:
  TempDir dir_;
  fs::path install_dir_;
  fs::path local_app_data_;
  fs::path report_file_;
  os::Process shell_;
  HANDLE shell_handle_ = nullptr;
};

// The texts of a window's children (a message box's message, a label's text).
std::vector<std::wstring> child_texts(HWND window);
std::wstring window_text(HWND window);
// The roaming application-data folder of the Wine prefix, with the application's identifier.
fs::path app_data_dir();

}  // namespace parvane::testing
