/*
 * Lays out an installation in a temporary folder, runs the shell from it and watches it from
 * outside through window enumeration and a process handle. The constructor copies the files,
 * start() then launches the process with LOCALAPPDATA and the report file redirected into the same
 * temporary folder, and the waits come after that, since they use the handle start() opens. Window
 * searches pass their state to Win32 callbacks through the LPARAM argument, and the enumerations
 * finish before they return, so locals can serve as that state.
 */
#include "e2e_win32/shell_fixture.hpp"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <thread>

namespace parvane::testing {
namespace {

// Windows appear and processes end in their own time; these waits only keep a broken shell from
// hanging the suite.
constexpr int kPatienceSteps = 1200;
// 1200 steps of 50 ms let one window wait sleep for about 60 seconds in all.
constexpr std::chrono::milliseconds kStep{50};

void install_file(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

struct WindowSearch {
  DWORD process_id;
  const std::wstring* class_name;
  const std::wstring* title;
  HWND found = nullptr;
};

// Returning FALSE ends the enumeration at the first match; TRUE moves on to the next window.
BOOL CALLBACK match_window(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  wchar_t class_name[256] = {};
  ::GetClassNameW(window, class_name, 256);
  // Only a shown window: a window exists, with its title, before its content has been made.
  if (owner == search->process_id && *search->class_name == class_name &&
      window_text(window) == *search->title && ::IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK collect_text(HWND child, LPARAM context) {
  reinterpret_cast<std::vector<std::wstring>*>(context)->push_back(window_text(child));
  return TRUE;
}

}  // namespace

ShellUnderTest::ShellUnderTest(const Installation& installation)
    : install_dir_(dir_ / "Parvane"),
      local_app_data_(dir_ / "Local"),
      report_file_(dir_ / "report.jsonl") {
  const fs::path bin = bin_dir();
  install_file(bin / "tessory-shell.exe", install_dir_ / "tessory-shell.exe");
  install_file(bin / "test-resources" / "node.exe", install_dir_ / "resources" / "node.exe");
  if (installation.with_server_js) {
    install_file(bin / "test-resources" / "server.js",
                 install_dir_ / "resources" / "next" / "server.js");
  }
  fs::create_directories(local_app_data_);
}

ShellUnderTest::~ShellUnderTest() {
  if (shell_handle_ != nullptr) {
    if (::WaitForSingleObject(shell_handle_, 0) != WAIT_OBJECT_0) {
      ::TerminateProcess(shell_handle_, 1);
      ::WaitForSingleObject(shell_handle_, INFINITE);
    }
    ::CloseHandle(shell_handle_);
  }
}

void ShellUnderTest::start(const os::Environment& extra) {
  os::Environment environment;
  for (const auto& [name, value] : os::current_environment()) {
    // The inherited value is dropped so that it cannot compete with the one added below.
    if (!os::env_names_equal(name, "LOCALAPPDATA")) {
      environment.emplace_back(name, value);
    }
  }
  environment.emplace_back("LOCALAPPDATA", os::path_to_text(local_app_data_));
  environment.emplace_back("WEBAPP_REPORT_FILE", os::path_to_text(report_file_));
  environment.insert(environment.end(), extra.begin(), extra.end());
  Result<os::Process> started = os::spawn_detached({
      .program = install_dir_ / "tessory-shell.exe",
      .working_directory = install_dir_,
      .environment = std::move(environment),
  });
  ASSERT_TRUE(started.ok()) << started.error().full_text();
  shell_ = std::move(started).value();
  // SYNCHRONIZE allows the waits on the handle, and the query right allows reading the exit code.
  shell_handle_ = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                static_cast<DWORD>(shell_.id()));
  ASSERT_NE(shell_handle_, nullptr);
}

DWORD ShellUnderTest::wait_for_exit() {
  ::WaitForSingleObject(shell_handle_, INFINITE);
  // Read after the wait: a process still running would give STILL_ACTIVE, 259, in place of its
  // exit code.
  DWORD code = 0;
  ::GetExitCodeProcess(shell_handle_, &code);
  return code;
}

std::optional<ForeignWindow> ShellUnderTest::wait_for_window(const std::wstring& class_name,
                                                             const std::wstring& title) {
  for (int step = 0; step < kPatienceSteps; ++step) {
    WindowSearch search{static_cast<DWORD>(shell_.id()), &class_name, &title};
    ::EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      return ForeignWindow{search.found, class_name, title};
    }
    // A timeout of zero makes this a probe; a shell that has ended can show no window, so the wait
    // stops early.
    if (::WaitForSingleObject(shell_handle_, 0) == WAIT_OBJECT_0) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(kStep);
  }
  return std::nullopt;
}

std::wstring window_text(HWND window) {
  // Room for the terminating null as well: a title of 7 characters gets a buffer of 8,
  // GetWindowTextW returns 7 and the resize drops the spare one.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::vector<std::wstring> child_texts(HWND window) {
  std::vector<std::wstring> texts;
  ::EnumChildWindows(window, collect_text, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

fs::path app_data_dir() {
  wchar_t* folder = nullptr;
  ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder);
  // Copied into the path before the buffer the system allocated is freed.
  fs::path path = fs::path(folder) / "com.brevimo.tessory";
  ::CoTaskMemFree(folder);
  return path;
}

}  // namespace parvane::testing
