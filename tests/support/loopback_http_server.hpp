#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace parvane::testing {

// A small HTTP/1.1 server on 127.0.0.1 for pages under test: it answers GET with the pages it
// was given and keeps the body of every POST, so a page can report what it saw. A GET of a
// path that was posted to answers the first body posted there, and every answer may be read
// from any origin: a page can learn what an earlier page (of another process) reported.
class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path) const;

  // Serves `html` as text/html for GET `path`. A GET of a path neither added nor posted to is a
  // 404.
  void add_page(const std::string& path, const std::string& html);
  // The body of the first POST to `path`, waiting up to `timeout` for it.
  std::optional<std::string> wait_for_post(const std::string& path,
                                           std::chrono::milliseconds timeout);

 private:
  void serve();
  void answer(int connection);

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::map<std::string, std::string> pages_;
  std::map<std::string, std::string> posts_;
  std::thread thread_;
};

}  // namespace parvane::testing
