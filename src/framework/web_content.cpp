#include "framework/web_content.hpp"

namespace parvane::framework {

std::optional<std::string_view> WebRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (header_name_equals(key, name)) {
      return value;
    }
  }
  return std::nullopt;
}

BodyRead WebRequest::take_body(std::size_t limit) {
  if (read_body) {
    return std::exchange(read_body, nullptr)(limit);
  }
  if (body.size() > limit) {
    return {.bytes = std::nullopt, .too_large = true};
  }
  return {.bytes = std::move(body), .too_large = false};
}

void WebResponder::respond(HttpResponse response) && {
  Sink sink = std::move(sink_);
  sink_ = nullptr;
  if (sink) {
    sink(std::move(response));
  }
}

}  // namespace parvane::framework
