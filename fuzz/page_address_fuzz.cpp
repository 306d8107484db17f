// Page addresses (a request's Origin, a document's address, a navigation's target): the one
// parser and the origin rule built on it must agree with each other in both forms of the
// shell's custom schemes, and the web process's early refusal never refuses the application.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "framework/app_origin.hpp"
#include "framework/early_refusal.hpp"
#include "framework/url_parts.hpp"

namespace {

void check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace parvane::framework;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const parvane::Result<UrlParts> parts = parse_url(input);
  const std::optional<std::string> scheme = url_scheme_of(input);
  if (parts) {
    check(scheme == parts->scheme);
  }
  for (const bool as_localhost_hosts : {false, true}) {
    const CustomSchemeForm form{.origin_scheme = "parvane",
                                .schemes = {"parvane", "ipc"},
                                .as_localhost_hosts = as_localhost_hosts};
    const bool app_origin = is_app_origin(input, form);
    const std::optional<std::string> addressed = addressed_custom_scheme(input, form);
    check(!app_origin || parts.ok());
    check(!addressed || *addressed == "parvane" || *addressed == "ipc");
    if (as_localhost_hosts) {
      check(app_origin == addressed.has_value());
    } else {
      check(!app_origin || addressed == "parvane");
    }
    const EarlyRefusalRules rules{.app_origin = form, .open_to_remote = {}};
    check(!app_origin || !refused_before_sending(rules, input, "plugin:process|exit"));
  }
  return 0;
}
