// Starts a Windows program with exact arguments and reads back the arguments of running
// programs, for the update cycle under Wine (tests/packaging): what the trigger was started with
// must be what the restarted shell gets, character for character, unpaired surrogates included.
// Arguments travel as text lines of hexadecimal UTF-16 code units (an empty line: an empty
// argument), which a shell script can write and compare without any quoting.
//
//   command_line_probe start <program> <arguments file>
//       starts <program> with the arguments in the file, waits for it and exits with its code
//   command_line_probe show <executable name>
//       prints, for each running process of that name, its arguments after the program, one a
//       line, then a line "--"

#include <windows.h>
// shellapi.h, tlhelp32.h and winternl.h build on the types of windows.h.
#include <shellapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/wide.hpp"
#include "platform/windows_command_line.hpp"

namespace {

namespace win32 = parvane::os::win32;

std::wstring from_hex(const std::string& line) {
  std::wstring text;
  for (std::size_t at = 0; at + 4 <= line.size(); at += 4) {
    text += static_cast<wchar_t>(std::stoul(line.substr(at, 4), nullptr, 16));
  }
  return text;
}

void print_hex(std::wstring_view text) {
  for (const wchar_t unit : text) {
    std::printf("%04X", static_cast<unsigned>(unit));
  }
  std::printf("\n");
}

int start(const wchar_t* program, const char* arguments_file) {
  std::ifstream file(arguments_file);
  std::vector<std::string> arguments;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    arguments.push_back(win32::to_wtf8(from_hex(line)));
  }
  std::wstring command_line = L"\"" + std::wstring(program) + L"\" " +
                              win32::from_wtf8(parvane::os::join_windows_arguments(arguments));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    std::fprintf(stderr, "command_line_probe: cannot start the program (%lu)\n", ::GetLastError());
    return 125;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 125;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

// The command line of another process, from its process parameters.
bool read_command_line(HANDLE process, std::wstring& command_line) {
  PROCESS_BASIC_INFORMATION basic{};
  if (::NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic,
                                  nullptr) != 0) {
    return false;
  }
  PEB peb{};
  RTL_USER_PROCESS_PARAMETERS parameters{};
  if (!::ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, nullptr) ||
      !::ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters,
                           nullptr)) {
    return false;
  }
  command_line.resize(parameters.CommandLine.Length / sizeof(wchar_t));
  return ::ReadProcessMemory(process, parameters.CommandLine.Buffer, command_line.data(),
                             parameters.CommandLine.Length, nullptr) != 0;
}

int show(const wchar_t* name) {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
       more = ::Process32NextW(snapshot, &entry)) {
    if (::lstrcmpiW(entry.szExeFile, name) != 0) {
      continue;
    }
    HANDLE process =
        ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID);
    std::wstring command_line;
    if (process != nullptr && read_command_line(process, command_line)) {
      // Read as the shell reads its own (os::command_line): CommandLineToArgvW, then the
      // command line an installer carried in one argument, if that is what it got.
      int count = 0;
      LPWSTR* words = ::CommandLineToArgvW(command_line.c_str(), &count);
      std::vector<std::string> arguments;
      for (int index = 1; words != nullptr && index < count; ++index) {
        arguments.push_back(win32::to_wtf8(words[index]));
      }
      ::LocalFree(words);
      if (arguments.size() == 1) {
        if (auto carried = parvane::os::decode_command_line_argument(arguments[0])) {
          arguments = std::move(*carried);
        }
      }
      for (const std::string& argument : arguments) {
        print_hex(win32::from_wtf8(argument));
      }
      std::printf("--\n");
    }
    if (process != nullptr) {
      ::CloseHandle(process);
    }
  }
  ::CloseHandle(snapshot);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wstring(argv[1]) == L"start") {
    return start(argv[2], win32::narrow(argv[3]).c_str());
  }
  if (argc == 3 && std::wstring(argv[1]) == L"show") {
    return show(argv[2]);
  }
  std::fprintf(stderr, "usage: command_line_probe start PROGRAM FILE | show NAME\n");
  return 2;
}
