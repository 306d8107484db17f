#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/test_ca.hpp"

namespace httplib {
class Server;
}

namespace parvane::testing {

struct TestResponse {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  // Sends the body chunked, so the response carries no Content-Length.
  bool without_length = false;
  std::string redirect_to;  // set: answer with this Location and `status` (if 3xx) or 302
  // The body is sent this many times over, one copy after another: a large body that the
  // server never holds whole.
  std::uint64_t repeat = 1;
  // Set: the body trickles out one byte per interval, a stalled server for a client.
  std::chrono::milliseconds byte_interval{0};
  std::vector<std::pair<std::string, std::string>> headers;  // sent as they stand
};

struct SeenRequest {
  std::string target;  // as sent: a path, or an absolute URL when sent to a proxy
  std::vector<std::pair<std::string, std::string>> headers;
  // Every value of the header `name` (names compared without regard to case).
  std::vector<std::string> header(const std::string& name) const;
};

// An HTTP or HTTPS server on 127.0.0.1 for tests (cpp-httplib). It answers the paths it was
// given and 404 otherwise, and records every request. For pages under test it also keeps the
// body of every POST, so a page can report what it saw: a GET of a path that was posted to (and
// not given an answer) answers the first body posted there, readable from any origin, so a page
// can learn what an earlier page (of another process) reported.
class HttpTestServer {
 public:
  HttpTestServer();                                        // plain HTTP
  explicit HttpTestServer(const ServerCertificate& cert);  // HTTPS
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "<scheme>://<host>:<port><path>"; the host is 127.0.0.1 unless given.
  std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;

  // `path` as sent, percent-escapes included.
  void answer(const std::string& path, TestResponse response);
  // GET requests of `path` (as sent, without the query) wait for their answer until
  // release(path): a page whose load stays on its way for as long as a test needs.
  void hold(const std::string& path);
  void release(const std::string& path);
  // Answers every request with `response`, whatever its target: a stand-in forward proxy
  // that serves instead of forwarding, so a test sees that the request came through it.
  void answer_everything(TestResponse response);
  std::vector<SeenRequest> requests() const;

  // Serves `html` for GET `path` as a page that is never cached and readable from any origin.
  void add_page(const std::string& path, const std::string& html);
  // The body of the first POST to `path`, waiting up to `timeout` for it.
  std::optional<std::string> wait_for_post(const std::string& path,
                                           std::chrono::milliseconds timeout);

 private:
  void start();

  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, TestResponse> answers_;
  std::unique_ptr<TestResponse> answer_for_everything_;
  std::vector<SeenRequest> requests_;
  std::map<std::string, std::string> posts_;
  std::condition_variable posted_;
  std::set<std::string> held_;
  std::condition_variable released_;
  std::atomic<bool> stopping_ = false;  // ends every trickle
  std::thread thread_;
};

}  // namespace parvane::testing
