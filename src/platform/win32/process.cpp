#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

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

std::string describe_exit_code(DWORD code) {
  return "exit code " + std::to_string(code);
}

// A job that ends every process in it when its last handle closes: the shell holds the only
// one, so the system ends the server with the shell, however the shell ends.
Result<UniqueHandle> create_kill_on_close_job() {
  UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job.is_valid()) {
    return last_os_error();
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
    return last_os_error();
  }
  return job;
}

}  // namespace

ProcessExitWatch& ProcessExitWatch::operator=(ProcessExitWatch&& other) noexcept {
  if (this != &other) {
    close_if_open(handle_);
    handle_ = std::exchange(other.handle_, kInvalidHandle);
  }
  return *this;
}

ProcessExitWatch::~ProcessExitWatch() {
  close_if_open(handle_);
}

std::optional<std::string> ProcessExitWatch::wait(std::chrono::milliseconds timeout) const {
  if (handle_ == kInvalidHandle) {
    return std::nullopt;
  }
  const DWORD limit = timeout.count() < 0 ? INFINITE : static_cast<DWORD>(timeout.count());
  if (::WaitForSingleObject(to_handle(handle_), limit) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  if (!::GetExitCodeProcess(to_handle(handle_), &code)) {
    return "ended";
  }
  return describe_exit_code(code);
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    this->~Process();
    handles_ = std::exchange(other.handles_, {});
  }
  return *this;
}

// Closing the handles releases them; the process itself runs on, unless it was started to end
// with the shell and this held the last handle to its job.
Process::~Process() {
  close_if_open(handles_.process);
  close_if_open(handles_.reference);
  close_if_open(handles_.group);
  handles_ = {};
}

int Process::id() const {
  return static_cast<int>(::GetProcessId(to_handle(handles_.process)));
}

Result<void> Process::terminate() {
  // Never TerminateProcess on an empty value: that would end the shell itself.
  if (!is_valid()) {
    return {};
  }
  if (handles_.group != kInvalidHandle) {
    // Everything the server started is in its job.
    ::TerminateJobObject(to_handle(handles_.group), 1);
  }
  if (!::TerminateProcess(to_handle(handles_.process), 1)) {
    const DWORD error = ::GetLastError();
    // An ended process refuses termination with access denied.
    if (error != ERROR_ACCESS_DENIED ||
        ::WaitForSingleObject(to_handle(handles_.process), 0) != WAIT_OBJECT_0) {
      return Error(os_error_text(static_cast<int>(error)));
    }
  }
  // Windows keeps no zombies; waiting a moment only makes the end certain before we go on.
  ::WaitForSingleObject(to_handle(handles_.process), 1000);
  return {};
}

Result<ProcessExitWatch> Process::exit_watch() const {
  if (!is_valid()) {
    return Error("no process");
  }
  HANDLE copy = nullptr;
  const HANDLE self = ::GetCurrentProcess();
  if (!::DuplicateHandle(self, to_handle(handles_.process), self, &copy,
                         SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 0)) {
    return last_os_error();
  }
  return ProcessExitWatch(from_handle(copy));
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

  UniqueHandle job;
  if (options.end_with_shell) {
    Result<UniqueHandle> created = create_kill_on_close_job();
    if (!created) {
      return created.error();
    }
    job = std::move(created.value());
  }

  std::wstring line = command_line(options);
  std::wstring environment = environment_block(options.environment);
  // Suspended until it is in its job, so that nothing it starts can escape the job.
  const DWORD flags = CREATE_NO_WINDOW | DETACHED_PROCESS | CREATE_UNICODE_ENVIRONMENT |
                      EXTENDED_STARTUPINFO_PRESENT | (job.is_valid() ? CREATE_SUSPENDED : 0);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(
          options.program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, environment.data(),
          options.working_directory.empty() ? nullptr : options.working_directory.c_str(),
          &startup.StartupInfo, &started)) {
    return last_os_error();
  }
  UniqueHandle process(started.hProcess);
  UniqueHandle main_thread(started.hThread);
  if (job.is_valid()) {
    if (!::AssignProcessToJobObject(job.get(), process.get())) {
      const Error error = last_os_error();
      ::TerminateProcess(process.get(), 1);
      return error;
    }
    ::ResumeThread(main_thread.get());
  }
  return Process(
      ProcessHandles{.process = from_handle(process.release()),
                     .reference = from_handle(main_thread.release()),
                     .group = job.is_valid() ? from_handle(job.release()) : kInvalidHandle});
}

}  // namespace parvane::os
