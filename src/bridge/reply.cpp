#include "bridge/reply.hpp"

namespace parvane::bridge {

std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace parvane::bridge
