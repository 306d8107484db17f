#include <windows.h>

#include <algorithm>
#include <memory>

#include "platform/os.hpp"
#include "platform/win32/handle.hpp"
#include "platform/win32/wide.hpp"

namespace parvane::os {
namespace {

using win32::from_handle;
using win32::to_handle;
using win32::UniqueHandle;

void close_if_open(NativeHandle handle) {
  if (handle != kInvalidHandle) {
    ::CloseHandle(to_handle(handle));
  }
}

// Quotes one argument so that the C runtime's and CommandLineToArgvW's parsing give it back
// unchanged: backslashes are literal except before a double quote, where 2n backslashes and a
// quote become n backslashes and the end of quoting, and 2n+1 become n and a literal quote.
void append_argument(std::wstring& line, std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t unit : argument) {
    if (unit == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(unit == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    line += unit;
    backslashes = 0;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

std::wstring command_line(const SpawnOptions& options) {
  std::wstring line = L"\"" + options.program.native() + L"\"";
  for (const std::string& argument : options.arguments) {
    line += L' ';
    append_argument(line, win32::from_wtf8(argument));
  }
  return line;
}

// The block Windows expects: "name=value" entries, each ended by a zero, sorted by name
// without regard to case and locale, and one more zero at the end.
std::wstring environment_block(const Environment& environment) {
  std::vector<std::pair<std::wstring, std::wstring>> entries;
  for (const auto& [name, value] : environment) {
    entries.emplace_back(win32::from_wtf8(name), win32::from_wtf8(value));
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return ::CompareStringOrdinal(a.first.data(), static_cast<int>(a.first.size()), b.first.data(),
                                  static_cast<int>(b.first.size()), TRUE) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const auto& [name, value] : entries) {
    block += name;
    block += L'=';
    block += value;
    block += L'\0';
  }
  if (block.empty()) {
    block += L'\0';
  }
  block += L'\0';
  return block;
}

Result<UniqueHandle> inheritable_copy(HANDLE handle) {
  HANDLE copy = nullptr;
  const HANDLE self = ::GetCurrentProcess();
  if (!::DuplicateHandle(self, handle, self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return last_os_error();
  }
  return UniqueHandle(copy);
}

Result<UniqueHandle> open_null_device() {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  UniqueHandle device(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!device.is_valid()) {
    return last_os_error();
  }
  return device;
}

// The child inherits exactly its three standard handles, not every inheritable handle that
// another thread of the shell happens to hold at this moment.
class InheritedHandleList {
 public:
  explicit InheritedHandleList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {}
  InheritedHandleList(const InheritedHandleList&) = delete;
  InheritedHandleList& operator=(const InheritedHandleList&) = delete;
  ~InheritedHandleList() {
    if (initialized_) {
      ::DeleteProcThreadAttributeList(list());
    }
  }

  Result<LPPROC_THREAD_ATTRIBUTE_LIST> build() {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_ = std::make_unique<std::byte[]>(size);
    if (!::InitializeProcThreadAttributeList(list(), 1, 0, &size)) {
      return last_os_error();
    }
    initialized_ = true;
    if (!::UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                     handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      return last_os_error();
    }
    return list();
  }

 private:
  LPPROC_THREAD_ATTRIBUTE_LIST list() {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
  }

  std::vector<HANDLE> handles_;
  std::unique_ptr<std::byte[]> storage_;
  bool initialized_ = false;
};

}  // namespace

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    close_if_open(process_);
    close_if_open(main_thread_);
    process_ = std::exchange(other.process_, kInvalidHandle);
    main_thread_ = std::exchange(other.main_thread_, kInvalidHandle);
  }
  return *this;
}

// Closing the handles releases them; the process itself runs on.
Process::~Process() {
  close_if_open(process_);
  close_if_open(main_thread_);
}

int Process::id() const {
  return static_cast<int>(::GetProcessId(to_handle(process_)));
}

Result<void> Process::terminate() {
  if (::TerminateProcess(to_handle(process_), 1)) {
    return {};
  }
  const DWORD error = ::GetLastError();
  // An ended process refuses termination with access denied.
  if (error == ERROR_ACCESS_DENIED &&
      ::WaitForSingleObject(to_handle(process_), 0) == WAIT_OBJECT_0) {
    return {};
  }
  return Error(os_error_text(static_cast<int>(error)));
}

Result<Process> spawn_detached(const SpawnOptions& options) {
  Result<UniqueHandle> null_device = open_null_device();
  if (!null_device) {
    return null_device.error();
  }
  const auto stream = [&](const File* file) -> Result<UniqueHandle> {
    return inheritable_copy(file != nullptr ? to_handle(file->native_handle())
                                            : null_device->get());
  };
  Result<UniqueHandle> output = stream(options.standard_output);
  if (!output) {
    return output.error();
  }
  Result<UniqueHandle> errors = stream(options.standard_error);
  if (!errors) {
    return errors.error();
  }

  InheritedHandleList inherited({null_device->get(), output->get(), errors->get()});
  Result<LPPROC_THREAD_ATTRIBUTE_LIST> attributes = inherited.build();
  if (!attributes) {
    return attributes.error();
  }
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = null_device->get();
  startup.StartupInfo.hStdOutput = output->get();
  startup.StartupInfo.hStdError = errors->get();
  startup.lpAttributeList = attributes.value();

  std::wstring line = command_line(options);
  std::wstring environment = environment_block(options.environment);
  const DWORD flags = CREATE_NO_WINDOW | DETACHED_PROCESS | CREATE_UNICODE_ENVIRONMENT |
                      EXTENDED_STARTUPINFO_PRESENT;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(
          options.program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, environment.data(),
          options.working_directory.empty() ? nullptr : options.working_directory.c_str(),
          &startup.StartupInfo, &started)) {
    return last_os_error();
  }
  return Process(from_handle(started.hProcess), from_handle(started.hThread));
}

}  // namespace parvane::os
