// A child for the launch tests. Usage: win32_test_child <report file> [args...]
//
// It writes to its standard output and error, tries to write through the handle value given
// after "--leak" (which must not have been inherited), and then writes a report in UTF-16: its
// command line, its parsed arguments, its current folder, whether it has a console, what its
// standard input holds and its environment block, one item a line (the block with its zeros).
// With "--wait" it then sleeps until it is ended.

// The system headers need windows.h first.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void write_stream(DWORD which, std::string_view bytes) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
              nullptr);
}

}  // namespace

int wmain() {
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (argv == nullptr || count < 2) {
    return 2;
  }
  bool wait = false;
  for (int i = 2; i < count; ++i) {
    const std::wstring_view argument = argv[i];
    if (argument == L"--wait") {
      wait = true;
    } else if (argument == L"--leak" && i + 1 < count) {
      const auto value = static_cast<std::uintptr_t>(std::wcstoull(argv[i + 1], nullptr, 10));
      DWORD written = 0;
      ::WriteFile(reinterpret_cast<HANDLE>(value), "leaked", 6, &written, nullptr);
    }
  }

  write_stream(STD_OUTPUT_HANDLE, "child output\n");
  write_stream(STD_ERROR_HANDLE, "child errors\n");

  std::wstring report = L"command line: ";
  report += ::GetCommandLineW();
  report += L'\n';
  for (int i = 1; i < count; ++i) {
    report += L"argument: ";
    report += argv[i];
    report += L'\n';
  }
  wchar_t folder[MAX_PATH * 4];
  const DWORD folder_length = ::GetCurrentDirectoryW(MAX_PATH * 4, folder);
  report += L"folder: " + std::wstring(folder, folder_length) + L'\n';
  const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
  report += console == INVALID_HANDLE_VALUE ? L"console: none\n" : L"console: attached\n";
  char input[16];
  DWORD read = 0;
  const BOOL read_ok =
      ::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), input, sizeof input, &read, nullptr);
  report += read_ok && read == 0 ? L"input: empty\n" : L"input: not empty\n";
  report += L"environment: ";
  const wchar_t* block = ::GetEnvironmentStringsW();
  const wchar_t* end = block;
  while (*end != L'\0') {
    end += std::wcslen(end) + 1;
  }
  report.append(block, end);
  report += L'\n';

  const HANDLE file = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  ::WriteFile(file, report.data(), static_cast<DWORD>(report.size() * sizeof(wchar_t)), &written,
              nullptr);
  ::CloseHandle(file);
  if (wait) {
    ::Sleep(INFINITE);
  }
  return 0;
}
