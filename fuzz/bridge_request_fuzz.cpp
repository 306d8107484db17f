// Requests to the command endpoint come from any page. The input is split at line feeds into
// the method, URL, content type, invoke key, Origin, callback id and error id; the rest is the
// body. Each request goes through the reader in its two steps (the head, then the body of a head
// that reads) and then the whole bridge, which judges the head before it reads the body, and
// dispatches what it lets through. The body is read through
// a streaming reader, as the engine's is; a body starting with "@" counts as a million times its
// length, so that the size limit is reached without allocating past it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/bridge_request_parser.hpp"
#include "bridge/role_names.hpp"
#include "fuzz_bridge.hpp"

using namespace parvane::bridge;
using namespace parvane::bridge::fuzzing;

namespace {

std::string_view next_line(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view line = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  BridgeRequest request{.method = std::string(next_line(input)),
                        .url = "ipc://localhost/" + std::string(next_line(input))};
  for (std::string_view name :
       {std::string_view("Content-Type"), names::kInvokeKeyHeader, std::string_view("Origin"),
        names::kCallbackHeader, names::kErrorHeader}) {
    std::string_view value = next_line(input);
    // An empty line leaves the header out; "=" stands for the right key.
    if (!value.empty()) {
      request.headers.emplace_back(name, value == "=" ? kKey : value);
    }
  }
  request.read_body = [body = std::string(input)](std::size_t limit) {
    const std::size_t counted = body.starts_with('@') ? body.size() * 1'000'000 : body.size();
    if (counted > limit) {
      return parvane::framework::BodyRead{.bytes = std::nullopt, .too_large = true};
    }
    return parvane::framework::BodyRead{.bytes = body, .too_large = false};
  };
  request.sender = main_sender();

  BridgeRequest copy = request;
  if (std::holds_alternative<ParsedCall>(
          read_bridge_request_head(copy, InvokeKey::from_text(std::string(kKey))))) {
    (void)read_bridge_request_payload(copy);
  }
  shared_bridge().serve_bridge_request(std::move(request), HttpResponder([](HttpResponse) {}));
  return 0;
}
