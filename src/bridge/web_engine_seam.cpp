/*
 * Finds request headers by name, the first match winning, and passes a response to its sink at
 * most once, emptying `sink_` before the call.
 */
#include "bridge/web_engine_seam.hpp"

namespace parvane::bridge {

std::optional<std::string_view> BridgeRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (appdef::header_name_equals(key, name)) {
      return value;
    }
  }
  return std::nullopt;
}

void HttpResponder::respond(HttpResponse response) && {
  Sink sink = std::move(sink_);
  sink_ = nullptr;
  if (sink) {
    sink(std::move(response));
  }
}

}  // namespace parvane::bridge
