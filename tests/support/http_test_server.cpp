/*
 * Runs a cpp-httplib server on a thread of its own and lets a test script its answers while
 * requests come in. The GET handler records a request, waits while its path is held, picks an
 * answer and then sends it in the form the answer asks for; the POST handler stores bodies for
 * wait_for_post and for later GETs. Test and handler threads share the maps and the request list
 * under mutex_, with one condition variable for posts and another for releases. Construction
 * returns once the server loop runs, and destruction frees held requests before it joins the
 * thread.
 */
#include "support/http_test_server.hpp"

#include <httplib.h>
#include <strings.h>

#include <cstdlib>

namespace parvane::testing {

namespace {

// What pages and their reports are answered with: nothing kept between tests' pages, readable
// by a page of any origin, and one request a connection, so no idle connection of the engine
// holds one of the server's threads.
std::vector<std::pair<std::string, std::string>> page_headers() {
  return {
      {"Cache-Control", "no-store"}, {"Access-Control-Allow-Origin", "*"}, {"Connection", "close"}};
}

}  // namespace

// Gives one entry for each time the header was sent, and an empty list when it was not.
std::vector<std::string> SeenRequest::header(const std::string& name) const {
  std::vector<std::string> values;
  for (const auto& [key, value] : headers) {
    if (::strcasecmp(key.c_str(), name.c_str()) == 0) {
      values.push_back(value);
    }
  }
  return values;
}

HttpTestServer::HttpTestServer() : server_(std::make_unique<httplib::Server>()) {
  start();
}

HttpTestServer::HttpTestServer(const ServerCertificate& cert)
    : server_(
          std::make_unique<httplib::SSLServer>(cert.certificate.c_str(), cert.private_key.c_str())),
      tls_(true) {
  start();
}

HttpTestServer::~HttpTestServer() {
  {
    // Set under the lock, so a handler that has just found stopping_ false cannot miss the
    // notification before it begins to wait.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Held handlers must be woken before the join: the server loop waits for its handlers to finish
  // before it ends, so one still held would block the join for good.
  released_.notify_all();
  server_->stop();
  thread_.join();
}

void HttpTestServer::start() {
  // A TLS server is invalid when its certificate or key could not be loaded. No test could go on
  // without the server, so this ends the process.
  if (!server_->is_valid()) {
    std::abort();
  }
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    // A page may ask whether a report is there yet: the answer that it is not is readable too.
    TestResponse answer{
        .status = 404,
        .body = "not found",
        .content_type = "text/plain",
        .headers = {{"Cache-Control", "no-store"}, {"Access-Control-Allow-Origin", "*"}}};
    {
      std::unique_lock lock(mutex_);
      SeenRequest seen{.target = request.target};
      for (const auto& [name, value] : request.headers) {
        // cpp-httplib adds these itself; they were not sent.
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
            name != "LOCAL_PORT") {
          seen.headers.emplace_back(name, value);
        }
      }
      // Recorded before the wait, so requests() shows a held request while it is still pending.
      requests_.push_back(std::move(seen));
      // The wait gives up mutex_ while it sleeps, so release() and other requests can go on. The
      // query is cut off first: holding "/a" also holds "/a?x=1".
      released_.wait(lock, [&] {
        return stopping_ || !held_.contains(request.target.substr(0, request.target.find('?')));
      });
      // Looked up after the wait, so an answer set while the request was held still counts. The
      // answer for everything wins, then one for the path without its query, then the first body
      // posted to the full target, else the 404. A GET of "/a?x=1" thus finds the answer for "/a",
      // but not a body posted to "/a".
      if (answer_for_everything_) {
        answer = *answer_for_everything_;
      } else if (const auto found =
                     answers_.find(request.target.substr(0, request.target.find('?')));
                 found != answers_.end()) {
        answer = found->second;
      } else if (const auto post = posts_.find(request.target); post != posts_.end()) {
        answer = TestResponse{.body = post->second,
                              .content_type = "text/html; charset=utf-8",
                              .headers = page_headers()};
      }
    }
    // answer is a copy, so the lock is already free here and a slow response does not hold up
    // other requests or the test.
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) {
      response.set_header(name, value);
    }
    if (!answer.redirect_to.empty()) {
      // A status outside 3xx cannot redirect: the default 200 becomes 302, while 307 is kept.
      response.set_redirect(answer.redirect_to,
                            answer.status >= 300 && answer.status < 400 ? answer.status : 302);
      return;
    }
    if (answer.without_length) {
      // The provider runs after this handler has returned, so it captures the body by value.
      // offset counts the bytes sent so far: a body of 10 bytes with repeat 3 is written at 0, 10
      // and 20, and at 30 the response ends. An empty body ends at once.
      response.set_chunked_content_provider(answer.content_type,
                                            [body = answer.body, repeat = answer.repeat](
                                                std::size_t offset, httplib::DataSink& sink) {
                                              // One copy of the body a call, until all of them are
                                              // out.
                                              if (!body.empty() && offset < body.size() * repeat) {
                                                return sink.write(body.data(), body.size());
                                              }
                                              sink.done();
                                              return true;
                                            });
      return;
    }
    if (answer.byte_interval.count() > 0) {
      // The full length is announced up front and each call sends one byte, so 5 bytes at 100 ms
      // take about half a second.
      response.set_content_provider(answer.body.size(), answer.content_type,
                                    [this, body = answer.body, interval = answer.byte_interval](
                                        std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      // Small naps, so that the server's end never waits for a
                                      // whole interval.
                                      const auto due = std::chrono::steady_clock::now() + interval;
                                      while (std::chrono::steady_clock::now() < due) {
                                        // Returning false breaks the response off, when the server
                                        // is ending or the client has gone. This runs without
                                        // mutex_, which is why stopping_ is atomic.
                                        if (stopping_ || !sink.is_writable()) {
                                          return false;
                                        }
                                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                      }
                                      return sink.write(body.data() + offset, 1);
                                    });
      return;
    }
    if (answer.repeat > 1) {
      const std::uint64_t length = answer.body.size() * answer.repeat;
      response.set_content_provider(
          length, answer.content_type,
          [body = answer.body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // The remainder gives the place within the current copy. With a 10-byte body, offset
            // 20 starts a fresh copy at 0, and offset 25 would send the last 5 bytes of one.
            const std::size_t start = offset % body.size();
            return sink.write(body.data() + start, body.size() - start);
          });
      return;
    }
    response.set_content(answer.body, answer.content_type);
  });
  server_->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
    {
      const std::lock_guard lock(mutex_);
      // emplace leaves an existing entry alone, so the first body posted to a target stays. The
      // key is the full target, query included.
      posts_.emplace(request.target, request.body);
    }
    posted_.notify_all();
    response.status = 204;
    for (const auto& [name, value] : page_headers()) {
      response.set_header(name, value);
    }
  });
  // The system picks a free port, so servers running side by side do not collide.
  const int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::abort();
  }
  port_ = static_cast<std::uint16_t>(port);
  // The socket listens already; requests wait in its backlog until the loop runs.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() does nothing before the loop has begun, and the destructor relies on it.
  while (!server_->is_running()) {
    std::this_thread::yield();
  }
}

std::string HttpTestServer::url(const std::string& path, const std::string& host) const {
  return std::string(tls_ ? "https" : "http") + "://" + host + ":" + std::to_string(port_) + path;
}

// Give the path without a query, since the lookup cuts the query off. A second answer for the same
// path replaces the first.
void HttpTestServer::answer(const std::string& path, TestResponse response) {
  const std::lock_guard lock(mutex_);
  answers_[path] = std::move(response);
}

void HttpTestServer::hold(const std::string& path) {
  const std::lock_guard lock(mutex_);
  held_.insert(path);
}

void HttpTestServer::release(const std::string& path) {
  {
    const std::lock_guard lock(mutex_);
    held_.erase(path);
  }
  // Requests for different paths wait on the same condition variable, so all are woken and those
  // still held go back to sleep.
  released_.notify_all();
}

// A held path still waits for its release before it gets this answer.
void HttpTestServer::answer_everything(TestResponse response) {
  const std::lock_guard lock(mutex_);
  answer_for_everything_ = std::make_unique<TestResponse>(std::move(response));
}

// Returns a copy, because handler threads may add to the list as soon as the lock is gone.
std::vector<SeenRequest> HttpTestServer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void HttpTestServer::add_page(const std::string& path, const std::string& html) {
  answer(path,
         TestResponse{
             .body = html, .content_type = "text/html; charset=utf-8", .headers = page_headers()});
}

std::optional<std::string> HttpTestServer::wait_for_post(const std::string& path,
                                                         std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate is checked before waiting, so a body that came earlier is returned at once. It
  // is not removed, and a second call gets it again.
  if (!posted_.wait_for(lock, timeout, [&] { return posts_.contains(path); })) {
    return std::nullopt;
  }
  return posts_.at(path);
}

}  // namespace parvane::testing
