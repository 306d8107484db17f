#pragma once

// Which page addresses are the application's own origin, and which of the shell's custom schemes
// a request addresses. The origin check of every bridge call, the early refusals of the web
// process and the scheme lookup of every web view read addresses with this one parser
// (url_parts.hpp), so that they cannot disagree about what an address is.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/url_parts.hpp"

namespace parvane::framework {

// How an engine shows the shell's custom schemes to pages. Plain data: the application names the
// schemes, the backend knows the form its engine serves them in.
struct CustomSchemeForm {
  // The scheme whose pages are the application origin ("parvane").
  std::string origin_scheme;
  // Every custom scheme the shell serves, the origin's among them.
  std::vector<std::string> schemes;
  // True where the engine reaches a custom scheme <s> as http://<s>.localhost (WebView2); false
  // where it registers <s> itself and pages see <s>://localhost (WebKitGTK).
  bool as_localhost_hosts = false;
};

// Whether `page_url` (a request's Origin, a document's address) is the application origin. Where
// schemes are localhost hosts, every custom scheme's host over http or https is; where the engine
// registers the scheme itself, only the origin scheme on host "localhost" is (an http page on
// "localhost", a development server say, is not). Text that is not a URL never is.
bool is_app_origin(std::string_view page_url, const CustomSchemeForm& form);

// The custom scheme of `form` that `url` addresses ("<s>://..." or, as localhost hosts,
// "http(s)://<s>.localhost/..."); nothing for any other address.
std::optional<std::string> addressed_custom_scheme(std::string_view url,
                                                   const CustomSchemeForm& form);

}  // namespace parvane::framework
