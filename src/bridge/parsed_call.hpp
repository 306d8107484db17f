#pragma once

#include <string>
#include <variant>

#include "bridge/page_scripts.hpp"
#include "bridge/reply.hpp"
#include "bridge/web_engine_seam.hpp"

namespace parvane::bridge {

// A command call read from a request or a message. Its head (command, key, ids, and for a
// request its Origin and headers) is read first and judged; the payload only once the call is let
// through.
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

// A call that does not carry the process's invoke key: nothing of it is parsed, and it gets no
// answer. `command` is what the request's address names; empty for a message.
struct WrongInvokeKey {
  std::string command;
};

// A call refused before the permission check, with the text (and, for a request, the status)
// that the page gets.
struct RefusedCall {
  int status = 500;
  std::string text;
};

// What reading a request or message gave.
using CallReading = std::variant<ParsedCall, WrongInvokeKey, RefusedCall>;

}  // namespace parvane::bridge
