#pragma once

// The loopback server the real-engine driver's pages come from: it plays the application's
// server (as 127.0.0.1) and the web outside it (as localhost), whose pages are plain documents;
// the driver adds redirects, held answers and frames that pass on what they are sent.

#include <string>

#include "support/http_test_server.hpp"

namespace parvane::testing {

HttpTestServer& loopback_site();

// The path of `url` on the site (by either of its names), or "" for an address elsewhere.
std::string path_on_site(const std::string& url);

// "<scheme>://<host>[:<port>]" of an absolute address.
std::string origin_of(const std::string& url);

}  // namespace parvane::testing
