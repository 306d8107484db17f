/*
 * Probes TCP ports over IPv4: one function finds out whether a loopback port can be listened on,
 * the other whether something accepts a connection. Each uses a short-lived Socket that closes on
 * return, so an answer holds only for the moment of the probe.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/os.hpp"

namespace parvane::os {
namespace {

// Owns one descriptor, hence no copying: a second owner would close it twice. The constructor
// cannot report failure, so callers check fd() for a negative value.
class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

Result<sockaddr_in> ipv4_address(const std::string& literal, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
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
    return Error(what).caused_by(last_os_error());
  };
  Socket socket;
  if (socket.fd() < 0) {
    return failure(bind_failure);
  }
  // What a server binds with (Node.js sets it on every listener): without it, connections of the
  // last run still closing would make a port look taken that the server can bind.
  const int reuse = 1;
  ::setsockopt(socket.fd(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address = ipv4_address("127.0.0.1", wanted).value();
  // Binding alone proves too little: with SO_REUSEADDR, Linux lets two sockets bind the same port
  // while neither listens.
  if (::bind(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket.fd(), 128) != 0) {
    return failure(bind_failure);
  }
  socklen_t length = sizeof address;
  // For port 0 the kernel has picked the number, so it is read back from the socket.
  if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return failure("local addr");
  }
  return ntohs(address.sin_port);
}

// A malformed literal gives false, just like a refused connection.
bool tcp_connect_once(const std::string& ipv4_literal, std::uint16_t port) {
  Result<sockaddr_in> address = ipv4_address(ipv4_literal, port);
  if (!address) {
    return false;
  }
  Socket socket;
  return socket.fd() >= 0 && ::connect(socket.fd(), reinterpret_cast<sockaddr*>(&address.value()),
                                       sizeof(sockaddr_in)) == 0;
}

}  // namespace parvane::os
