#pragma once

// The updater's commands for pages: check, download, install and download_and_install. Each
// reads its arguments on the event loop's thread and does the rest on a worker, answering
// through its responder from there. Pending updates and downloaded packages live in the calling
// web view's resource table; a command that fails leaves the table as it found it.

#include <cstddef>
#include <memory>

#include "bridge/command_router.hpp"
#include "update/check_for_update.hpp"
#include "update/updater_settings.hpp"
#include "update/worker_pool.hpp"

namespace parvane::update {

class UpdaterCommands {
 public:
  UpdaterCommands(UpdaterSettings settings, UpdaterContext context, std::size_t workers = 2);

  // The handlers keep a reference to this object: it must outlive the router's use of them.
  void add_to(bridge::CommandRouter& commands);
  // Returns once every command started so far has answered.
  void wait_idle() { pool_.wait_idle(); }

 private:
  void check(bridge::Invocation call);
  void download(bridge::Invocation call, bool then_install);
  void install(bridge::Invocation call);

  const UpdaterSettings settings_;
  const UpdaterContext context_;
  // Last, so that it is joined before the rest goes.
  WorkerPool pool_;
};

}  // namespace parvane::update
