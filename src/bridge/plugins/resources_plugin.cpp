/*
 * Registers the command by which a page drops an object from its resource table; an id that holds
 * nothing, such as one already closed, gets an error.
 */
#include "bridge/arguments.hpp"
#include "bridge/plugins/builtin_plugins.hpp"

namespace parvane::bridge {

void add_resources_commands(Bridge& bridge) {
  bridge.commands().add_immediate(
      "resources", "close", [](const Invocation& call) -> Result<Reply> {
        PARVANE_TRY_ASSIGN(const ResourceId id, required_argument<ResourceId>(call, "rid"));
        if (!call.resources()->close(id)) {
          return Error(invalid_resource_text(id));
        }
        return Reply(Json(nullptr));
      });
}

}  // namespace parvane::bridge
