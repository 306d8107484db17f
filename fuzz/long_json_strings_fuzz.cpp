// The finder of long string literals beside the JSON library, which reads every literal the
// finder would have it pass over: both must agree on which literals are valid and on what they
// hold. Every literal counts as long here, so that short inputs reach every rule.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "update/long_json_strings.hpp"

namespace {

using Json = nlohmann::ordered_json;

bool library_reads_string(std::string_view literal, std::string& value) {
  try {
    const Json parsed = Json::parse(literal);
    if (!parsed.is_string()) {
      return false;
    }
    value = parsed.get<std::string>();
    return true;
  } catch (const Json::exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace parvane::update;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t found_before = 0;
  for (const JsonStringLiteral& literal : find_long_json_strings(text, 0)) {
    std::string value;
    if (literal.begin < found_before || literal.end > text.size() ||
        !library_reads_string(text.substr(literal.begin, literal.end - literal.begin), value) ||
        decode_json_string(text, literal) != value || value.size() != literal.decoded_size) {
      std::abort();
    }
    found_before = literal.end;
  }
  // A text that is one string to the library is one literal to the finder.
  std::string value;
  if (library_reads_string(text, value)) {
    const auto found = find_long_json_strings(text, 0);
    if (found.size() != 1 || decode_json_string(text, found[0]) != value) {
      std::abort();
    }
  }
  return 0;
}
