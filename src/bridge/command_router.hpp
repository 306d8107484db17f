#pragma once

// The plug-ins' command handlers, by plug-in and command name. Plug-ins add their handlers
// while the application is built (from Plugin::initialize, through the bridge held as managed
// state); afterwards the table is only read, on the main thread.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "bridge/invocation.hpp"

namespace parvane::bridge {

// Runs on the main thread; may keep the invocation's responder and answer later.
using CommandHandler = std::function<void(Invocation)>;
// A handler that answers before it returns.
using ImmediateCommandHandler = std::function<Result<Reply>(const Invocation&)>;

class CommandRouter {
 public:
  // A second handler for the same command is a fatal programming error.
  void add(std::string_view plugin, std::string_view command, CommandHandler handler);
  void add_immediate(std::string_view plugin, std::string_view command,
                     ImmediateCommandHandler handler);

  const CommandHandler* find(std::string_view plugin, std::string_view command) const;

 private:
  std::map<std::pair<std::string, std::string>, CommandHandler, std::less<>> handlers_;
};

}  // namespace parvane::bridge
