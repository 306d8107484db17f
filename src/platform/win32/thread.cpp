#include <windows.h>

#include "platform/os.hpp"
#include "platform/win32/handle.hpp"
#include "platform/win32/wide.hpp"

namespace parvane::os {
namespace {

struct ThreadStart {
  std::wstring name;
  const std::function<void()>* body;
};

// Thread names exist since Windows 10 1607; older systems lack the function, so it is looked up.
using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

void name_current_thread(const std::wstring& name) {
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) {
    return;
  }
  const auto set_description = reinterpret_cast<SetThreadDescriptionFunction>(
      reinterpret_cast<void (*)()>(::GetProcAddress(kernel, "SetThreadDescription")));
  if (set_description != nullptr) {
    set_description(::GetCurrentThread(), name.c_str());
  }
}

DWORD WINAPI thread_main(void* argument) {
  const auto* start = static_cast<ThreadStart*>(argument);
  name_current_thread(start->name);
  (*start->body)();
  return 0;
}

}  // namespace

Result<void> run_on_joined_thread(const std::string& name, std::size_t stack_bytes,
                                  const std::function<void()>& body) {
  ThreadStart start{win32::widen(name), &body};
  // The size is the stack's reservation, as the executable header gives it to the main thread;
  // without the flag it would be the initially committed size.
  win32::UniqueHandle thread(::CreateThread(nullptr, stack_bytes, thread_main, &start,
                                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!thread.is_valid()) {
    return last_os_error();
  }
  ::WaitForSingleObject(thread.get(), INFINITE);
  return {};
}

// The main thread's stack is fixed by the executable's header (1 MiB by default): a body that
// asks for more always gets a thread of its own.
Result<void> run_with_stack(const std::string& name, std::size_t stack_bytes,
                            const std::function<void()>& body) {
  return run_on_joined_thread(name, stack_bytes, body);
}

}  // namespace parvane::os
