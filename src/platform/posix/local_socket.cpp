/*
 * Passes single lines of text between processes on one machine over a Unix-domain stream socket.
 * send_local() connects, sends one line and is done; listen_local() binds the path and starts a
 * thread that accepts one connection at a time, reads one line from it and passes that to the
 * callback on the same thread. Both get their descriptor from socket_at(). The thread uses the raw
 * descriptor that LocalListener's state owns, so stop() must end it before letting the state go.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/os.hpp"

namespace parvane::os {
namespace {

constexpr std::size_t kLineLimit = 256;

Result<sockaddr_un> socket_address(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The array must also hold the closing zero, which the zeroed struct supplies: with Linux's 108
  // bytes, a path of 107 fits and one of 108 is refused.
  if (path.native().size() >= sizeof address.sun_path) {
    return Error("the socket path " + path_to_text(path) + " is too long");
  }
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  return address;
}

std::string read_line(int fd) {
  std::string line;
  char buffer[64];
  while (line.size() < kLineLimit) {
    const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    // End of stream, an error or the receive timeout: what has arrived so far still counts as the
    // line, even if empty.
    if (count <= 0) {
      break;
    }
    line.append(buffer, static_cast<std::size_t>(count));
    if (line.find('\n') != std::string::npos) {
      break;
    }
  }
  // Drops the newline and what follows. Without one, find() gives npos and the limit applies: the
  // last recv() can take the text from 255 to 319 bytes, which is cut to 256.
  line = line.substr(0, std::min(line.find('\n'), kLineLimit));
  return line;
}

// A new Unix-domain stream socket, bound or connected (by `attach`) to the address of `path`.
Result<File> socket_at(const fs::path& path, int (*attach)(int, const sockaddr*, socklen_t)) {
  Result<sockaddr_un> address = socket_address(path);
  if (!address) {
    return address.error();
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return last_os_error();
  }
  File socket(fd);
  if (attach(fd, reinterpret_cast<const sockaddr*>(&address.value()), sizeof(sockaddr_un)) != 0) {
    return last_os_error();
  }
  return socket;
}

}  // namespace

struct LocalListener::State {
  File socket;
  std::thread thread;
};

void LocalListener::stop() {
  if (state_) {
    // Wakes the blocked accept(); the thread then ends.
    ::shutdown(static_cast<int>(state_->socket.native_handle()), SHUT_RDWR);
    if (state_->thread.joinable()) {
      state_->thread.join();
    }
    // Only after the join, as the thread may still be using the descriptor.
    state_.reset();
  }
}

Result<LocalListener> listen_local(const fs::path& path,
                                   std::function<void(std::string line)> on_message) {
  ::unlink(path.c_str());
  Result<File> socket = socket_at(path, ::bind);
  if (!socket) {
    return socket.error();
  }
  const int fd = static_cast<int>(socket->native_handle());
  if (::listen(fd, 8) != 0) {
    return last_os_error();
  }
  LocalListener listener;
  listener.state_ = std::make_shared<LocalListener::State>();
  listener.state_->socket = std::move(socket.value());
  listener.state_->thread = std::thread([fd, on_message = std::move(on_message)] {
    for (;;) {
      const int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) {
        // These concern one connection only. Other errors, including the one that follows the
        // shutdown() in stop(), end the thread.
        if (errno == EINTR || errno == ECONNABORTED) {
          continue;
        }
        return;
      }
      // A peer that connects and says nothing must not hold up the next one for long.
      const timeval limit{.tv_sec = 1, .tv_usec = 0};
      ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      std::string line = read_line(connection);
      ::close(connection);
      on_message(std::move(line));
    }
  });
  return listener;
}

// Success means that the kernel took the whole message, not that the listener has handled it.
Result<void> send_local(const fs::path& path, std::string_view line) {
  Result<File> socket = socket_at(path, ::connect);
  if (!socket) {
    return socket.error();
  }
  const int fd = static_cast<int>(socket->native_handle());
  std::string message(line);
  message += '\n';
  // send() rather than write(): a listener that has gone must be an error, not a SIGPIPE.
  if (::send(fd, message.data(), message.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(message.size())) {
    return last_os_error();
  }
  return {};
}

}  // namespace parvane::os
