/*
 * Keeps one handler for each pair of plug-in and command name. Immediate handlers are wrapped into
 * ordinary ones, so callers of find treat both alike. The table has no lock, so additions must be
 * over before other threads could read it.
 */
#include "bridge/command_router.hpp"

#include "platform/panic.hpp"

namespace parvane::bridge {

void CommandRouter::add(std::string_view plugin, std::string_view command, CommandHandler handler) {
  if (!handlers_.try_emplace({std::string(plugin), std::string(command)}, std::move(handler))
           .second) {
    panic("command `" + std::string(command) + "` of plug-in `" + std::string(plugin) +
          "` is already registered");
  }
}

void CommandRouter::add_immediate(std::string_view plugin, std::string_view command,
                                  ImmediateCommandHandler handler) {
  add(plugin, command, [handler = std::move(handler)](Invocation call) {
    // The responder is consumed only after the handler has returned, and errors are answered the
    // same way as replies.
    Result<Reply> result = handler(call);
    std::move(call.responder).answer(std::move(result));
  });
}

const CommandHandler* CommandRouter::find(std::string_view plugin, std::string_view command) const {
  const auto found = handlers_.find(std::pair{std::string(plugin), std::string(command)});
  // The pointer stays valid when more commands are added, because std::map does not move its
  // elements.
  return found == handlers_.end() ? nullptr : &found->second;
}

}  // namespace parvane::bridge
