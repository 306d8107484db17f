/*
 * Sorts one requested navigation into a verdict and a line for the log, keeping no state between
 * calls. The checks run from the most to the least trusted destination: the application's origin,
 * the shell's schemes, then a short list of outside schemes that also need a user gesture and a
 * bounded length. The first check that settles the matter returns, so their order is part of the
 * rule.
 */
#include "appdef/navigation_decision.hpp"

#include <algorithm>
#include <array>

#include "framework/url_parts.hpp"

namespace parvane::appdef {
namespace {

using framework::parse_url;
using framework::UrlParts;

// The schemes another program of the user's may open for a page, on a click.
constexpr std::array<std::string_view, 3> kHandedOffSchemes{"http", "https", "mailto"};

bool same_origin(const UrlParts& a, const UrlParts& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

bool is_application_origin(const UrlParts& url, std::string_view application_origin) {
  // An application origin that does not parse matches nothing, so its pages are then judged like
  // any other address.
  const Result<UrlParts> application = parse_url(application_origin);
  if (!application) {
    return false;
  }
  if (same_origin(url, *application)) {
    return true;
  }
  // A blob the application made (a file it offers for download, say) belongs to its origin.
  if (url.scheme == "blob") {
    const Result<UrlParts> inner = parse_url(url.path);
    return inner && same_origin(*inner, *application);
  }
  return false;
}

std::string logged_address(std::string_view url) {
  return std::string(url.substr(0, kLoggedAddressLength));
}

NavigationDecision refused(std::string_view url, std::string_view reason) {
  return {NavigationVerdict::refuse,
          "refused a page's navigation to " + logged_address(url) + ": " + std::string(reason)};
}

}  // namespace

NavigationDecision decide_navigation(const NavigationRequest& request) {
  const Result<UrlParts> url = parse_url(request.url);
  if (!url) {
    return refused(request.url, "not a valid address");
  }
  // Must come before the outside schemes: the application is itself served over http, and a click
  // on one of its own links would otherwise be handed to the default handler.
  if (is_application_origin(*url, request.application_origin)) {
    return {request.new_window ? NavigationVerdict::load_in_main_window : NavigationVerdict::allow,
            ""};
  }
  if (std::find(request.shell_schemes.begin(), request.shell_schemes.end(), url->scheme) !=
      request.shell_schemes.end()) {
    if (request.new_window) {
      return refused(request.url, "the shell's own pages open in no other window");
    }
    return {NavigationVerdict::allow, ""};
  }
  if (std::find(kHandedOffSchemes.begin(), kHandedOffSchemes.end(), url->scheme) ==
      kHandedOffSchemes.end()) {
    // The scheme is the page's text too, so it is cut to the same length as the address.
    return refused(request.url, "scheme " + logged_address(url->scheme) + " is not opened");
  }
  if (!request.user_gesture) {
    return refused(request.url, "not asked for by the user");
  }
  // Counted in bytes over the whole address as received: 8192 still passes, 8193 is refused.
  if (request.url.size() > kMaxHandedOffAddress) {
    return refused(request.url, "the address is too long");
  }
  return {NavigationVerdict::hand_to_default_handler,
          "handed a page's link to the default handler: " + logged_address(request.url)};
}

}  // namespace parvane::appdef
