// The local socket of os.hpp as a named pipe, Windows' own local channel. The pipe's name is
// derived from the path, so callers name it by a file in their folder, as on POSIX.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/os.hpp"
#include "platform/text.hpp"
#include "platform/win32/handle.hpp"
#include "platform/win32/wide.hpp"

namespace parvane::os {
namespace {

using win32::UniqueHandle;

constexpr DWORD kLineLimit = 256;

// \\.\pipe\parvane-<FNV-1a of the path, case folded>: stable for one path, and without the
// path's own characters, which a pipe name may not all hold.
std::wstring pipe_name(const fs::path& path) {
  std::uint64_t hash = 14695981039346656037ull;
  for (wchar_t unit : path.native()) {
    const wchar_t folded = (unit >= L'A' && unit <= L'Z') ? unit - L'A' + L'a' : unit;
    hash = (hash ^ static_cast<std::uint16_t>(folded)) * 1099511628211ull;
  }
  std::uint8_t bytes[8];
  for (int index = 0; index < 8; ++index) {
    bytes[index] = static_cast<std::uint8_t>(hash >> (8 * (7 - index)));
  }
  return L"\\\\.\\pipe\\parvane-" + win32::from_wtf8(text::to_hex(bytes));
}

HANDLE create_instance(const std::wstring& name, bool first) {
  return ::CreateNamedPipeW(name.c_str(),
                            PIPE_ACCESS_INBOUND | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                            PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                            PIPE_UNLIMITED_INSTANCES, 0, kLineLimit, 0, nullptr);
}

std::string read_line(HANDLE pipe) {
  std::string line;
  char buffer[64];
  while (line.size() < kLineLimit) {
    DWORD count = 0;
    if (!::ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) || count == 0) {
      break;
    }
    line.append(buffer, count);
    if (line.find('\n') != std::string::npos) {
      break;
    }
  }
  return line.substr(0, std::min<std::size_t>(line.find('\n'), kLineLimit));
}

}  // namespace

struct LocalListener::State {
  std::wstring name;
  std::atomic<bool> stopping{false};
  std::atomic<bool> finished{false};
  std::thread thread;
};

void LocalListener::stop() {
  if (state_) {
    state_->stopping = true;
    // Wakes the waiting ConnectNamedPipe with connections of our own until the thread has seen
    // the request: between two pipe instances a connection finds nobody waiting.
    while (!state_->finished) {
      UniqueHandle wake(::CreateFileW(state_->name.c_str(), GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
      if (!wake.is_valid()) {
        ::Sleep(5);
      }
    }
    if (state_->thread.joinable()) {
      state_->thread.join();
    }
    state_.reset();
  }
}

Result<LocalListener> listen_local(const fs::path& path,
                                   std::function<void(std::string line)> on_message) {
  auto state = std::make_shared<LocalListener::State>();
  state->name = pipe_name(path);
  UniqueHandle first(create_instance(state->name, /*first=*/true));
  if (!first.is_valid()) {
    return last_os_error();
  }
  state->thread = std::thread(
      [state = state.get(), pipe = first.release(), on_message = std::move(on_message)]() mutable {
        struct MarkFinished {
          std::atomic<bool>& finished;
          ~MarkFinished() { finished = true; }
        } mark{state->finished};
        while (pipe != INVALID_HANDLE_VALUE) {
          // A sender may come and go before this call: its line still waits in the pipe.
          const bool connected = ::ConnectNamedPipe(pipe, nullptr) ||
                                 ::GetLastError() == ERROR_PIPE_CONNECTED ||
                                 ::GetLastError() == ERROR_NO_DATA;
          if (state->stopping) {
            ::DisconnectNamedPipe(pipe);
            ::CloseHandle(pipe);
            return;
          }
          // The next instance waits before this one is done, so that a sender never finds the name
          // without a listener.
          const HANDLE next = create_instance(state->name, /*first=*/false);
          std::string line = connected ? read_line(pipe) : std::string();
          ::DisconnectNamedPipe(pipe);
          ::CloseHandle(pipe);
          if (connected) {
            on_message(std::move(line));
          }
          pipe = next;
        }
      });
  LocalListener listener;
  listener.state_ = std::move(state);
  return listener;
}

Result<void> send_local(const fs::path& path, std::string_view line) {
  const std::wstring name = pipe_name(path);
  const auto open = [&] {
    return UniqueHandle(
        ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  };
  UniqueHandle pipe = open();
  // Every instance busy with another sender: wait for one to come free.
  if (!pipe.is_valid() && ::GetLastError() == ERROR_PIPE_BUSY &&
      ::WaitNamedPipeW(name.c_str(), 2000)) {
    pipe = open();
  }
  if (!pipe.is_valid()) {
    return last_os_error();
  }
  std::string message(line);
  message += '\n';
  DWORD written = 0;
  if (!::WriteFile(pipe.get(), message.data(), static_cast<DWORD>(message.size()), &written,
                   nullptr) ||
      written != message.size()) {
    return last_os_error();
  }
  // Returns once the listener has read everything, so that closing cannot race the reading.
  ::FlushFileBuffers(pipe.get());
  return {};
}

}  // namespace parvane::os
