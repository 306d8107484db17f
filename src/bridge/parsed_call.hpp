#pragma once

#include <string>

#include "bridge/page_scripts.hpp"
#include "bridge/reply.hpp"
#include "bridge/web_engine_seam.hpp"

namespace parvane::bridge {

// A command call read from a request or a message, before its key and origin are checked.
struct ParsedCall {
  std::string command;  // the key as sent, e.g. "plugin:app|version"
  std::string invoke_key;
  CallbackId callback = 0;
  CallbackId error = 0;
  Reply payload;
  HttpHeaders headers;
  std::string page_url;  // the Origin of a request; empty for a message
  bool custom_protocol_blocked = false;
};

}  // namespace parvane::bridge
