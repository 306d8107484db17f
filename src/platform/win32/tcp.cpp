/*
 * Finds out which loopback port can be bound and whether one TCP connection to an IPv4 address
 * succeeds. Both functions turn a literal into a sockaddr_in and open a Socket, whose constructor
 * starts Winsock on first use and whose destructor closes the handle on every return path. No
 * connection outlives a call: callers get a port number, an error or a yes/no.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/os.hpp"

namespace parvane::os {
namespace {

// Winsock needs one WSAStartup per process before any socket call; it is never undone, the
// process's end cleans up.
bool winsock_ready() {
  // The initialiser of a local static runs once even when threads race here, and its result is
  // kept, so a failed start is not tried again.
  static const bool ready = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

// Reads the calling thread's last Winsock error, so it has to run before another socket call,
// closesocket included, can replace it.
Error last_socket_error() {
  return Error(os_error_text(::WSAGetLastError()));
}

class Socket {
 public:
  Socket()
      : socket_(winsock_ready() ? ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                               WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT)
                                : INVALID_SOCKET) {}
  ~Socket() {
    if (socket_ != INVALID_SOCKET) {
      ::closesocket(socket_);
    }
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  SOCKET get() const { return socket_; }
  bool is_valid() const { return socket_ != INVALID_SOCKET; }

 private:
  SOCKET socket_;
};

// inet_pton returns 1 only for a numeric address; host names are not resolved and come back as an
// Error.
Result<sockaddr_in> ipv4_address(const std::string& literal, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = ::htons(port);
  if (::inet_pton(AF_INET, literal.c_str(), &address.sin_addr) != 1) {
    return Error("invalid IPv4 address literal: " + literal);
  }
  return address;
}

}  // namespace

Result<std::uint16_t> probe_free_loopback_port(std::uint16_t wanted) {
  const std::string bind_failure =
      wanted == 0 ? "bind ephemeral port" : "bind port " + std::to_string(wanted);
  const auto failure = [](const std::string& what) {
    return Error(what).caused_by(last_socket_error());
  };
  Socket socket;
  if (!socket.is_valid()) {
    return failure(bind_failure);
  }
  sockaddr_in address = ipv4_address("127.0.0.1", wanted).value();
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket.get(), 128) != 0) {
    return failure(bind_failure);
  }
  // For port 0 the system picks the port during bind, and getsockname writes it over the 0 in
  // `address`; any other port reads back unchanged.
  int length = sizeof address;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return failure("local addr");
  }
  // The Socket closes on return, which lets the caller bind the port but does not reserve it.
  return ::ntohs(address.sin_port);
}

bool tcp_connect_once(const std::string& ipv4_literal, std::uint16_t port) {
  Result<sockaddr_in> address = ipv4_address(ipv4_literal, port);
  if (!address) {
    return false;
  }
  Socket socket;
  return socket.is_valid() && ::connect(socket.get(), reinterpret_cast<sockaddr*>(&address.value()),
                                        sizeof(sockaddr_in)) == 0;
}

}  // namespace parvane::os
