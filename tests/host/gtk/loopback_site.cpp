/*
 * Creates one shared page server on first use and matches addresses against its two host names.
 */
#include "host/gtk/loopback_site.hpp"

namespace parvane::testing {

HttpTestServer& loopback_site() {
  // Never destroyed: web processes may still ask it while the program ends.
  static HttpTestServer* const instance = [] {
    auto* made = new HttpTestServer();
    for (const char* path : {"/", "/page", "/report"}) {
      made->add_page(path, "<!doctype html><title>page</title><p>a page of the server");
    }
    return made;
  }();
  return *instance;
}

std::string path_on_site(const std::string& url) {
  for (const char* host : {"127.0.0.1", "localhost"}) {
    const std::string root = loopback_site().url("/", host);
    if (url.starts_with(root)) {
      // Keeps the root's closing slash as the start of the path, so "/page" comes back rather than
      // "page".
      return url.substr(root.size() - 1);
    }
  }
  return "";
}

std::string origin_of(const std::string& url) {
  const std::size_t authority = url.find("://");
  // Searching past "://" skips the scheme's own slashes; without a later slash, the whole address
  // is returned.
  return authority == std::string::npos ? url : url.substr(0, url.find('/', authority + 3));
}

}  // namespace parvane::testing
