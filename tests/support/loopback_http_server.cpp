/*
 * Serves one connection at a time on a background thread: accept, read a whole request, answer it,
 * close. Added pages and posted bodies sit in two maps shared by that thread and the test's, both
 * guarded by one mutex. A POST wakes a test blocked in wait_for_post, and a later GET of the same
 * path gets the stored body back. The destructor ends the thread before the members it uses go
 * away.
 */
#include "support/loopback_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace parvane::testing {
namespace {

std::string receive_request(int connection) {
  std::string request;
  char buffer[4096];
  std::size_t body_length = 0;
  std::size_t header_end = std::string::npos;
  for (;;) {
    // The 4 covers the blank line's CR LF CR LF: with header_end at 100 and a declared length of
    // 20, the request is complete at 124 bytes.
    if (header_end != std::string::npos && request.size() >= header_end + 4 + body_length) {
      return request;
    }
    const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
    // The peer closed or the read failed; the caller gets whatever arrived so far.
    if (got <= 0) {
      return request;
    }
    request.append(buffer, static_cast<std::size_t>(got));
    if (header_end == std::string::npos &&
        (header_end = request.find("\r\n\r\n")) != std::string::npos) {
      // Header names are case-insensitive; browsers send this one capitalised.
      const std::size_t length = request.find("Content-Length: ");
      // A match past header_end belongs to the body, not to the headers.
      if (length != std::string::npos && length < header_end) {
        // 16 is the length of "Content-Length: "; strtoul stops at the CR that ends the line.
        body_length = std::strtoul(request.c_str() + length + 16, nullptr, 10);
      }
    }
  }
}

void send_all(int connection, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE that would kill the test
    // process. One call may take only part of the bytes, hence the loop.
    const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port is still 0 here, so the kernel picks a free one, and getsockname reads it back.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::abort();
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // Wakes the blocked accept().
  ::shutdown(listener_, SHUT_RDWR);
  // The descriptor is closed only after the join, so its number cannot be reused while serve()
  // still accepts on it.
  thread_.join();
  ::close(listener_);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::add_page(const std::string& path, const std::string& html) {
  const std::lock_guard lock(mutex_);
  pages_[path] = html;
}

std::optional<std::string> LoopbackHttpServer::wait_for_post(const std::string& path,
                                                             std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate is checked before waiting, so a POST that came before this call is returned at
  // once.
  if (!posted_.wait_for(lock, timeout, [&] { return posts_.contains(path); })) {
    return std::nullopt;
  }
  return posts_.at(path);
}

void LoopbackHttpServer::serve() {
  for (;;) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      return;
    }
    answer(connection);
    ::close(connection);
  }
}

void LoopbackHttpServer::answer(int connection) {
  const std::string request = receive_request(connection);
  const std::size_t method_end = request.find(' ');
  const std::size_t path_end = request.find(' ', method_end + 1);
  if (method_end == std::string::npos || path_end == std::string::npos) {
    return;
  }
  const std::string method = request.substr(0, method_end);
  const std::string path = request.substr(method_end + 1, path_end - method_end - 1);
  std::string status = "404 Not Found";
  std::string body;
  {
    const std::lock_guard lock(mutex_);
    if (method == "POST") {
      const std::size_t header_end = request.find("\r\n\r\n");
      // emplace leaves an existing entry alone, so the first body posted to a path stays.
      posts_.emplace(path, request.substr(header_end + 4));
      posted_.notify_all();
      status = "204 No Content";
    } else if (const auto page = pages_.find(path); page != pages_.end()) {
      // An added page wins over a body posted to the same path.
      status = "200 OK";
      body = page->second;
    } else if (const auto post = posts_.find(path); post != posts_.end()) {
      status = "200 OK";
      body = post->second;
    }
  }
  send_all(connection, "HTTP/1.1 " + status +
                           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: "
                           "no-store\r\nAccess-Control-Allow-Origin: *\r\nConnection: "
                           "close\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body);
}

}  // namespace parvane::testing
