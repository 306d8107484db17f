#pragma once

// The updater's commands for pages: check, download, install and download_and_install. Each
// reads its arguments on the event loop's thread and does the rest as its own task, answering
// through its responder from there; none waits for another. Pending updates and downloaded
// packages live in the calling web view's resource table; a command that fails leaves the table
// as it found it. A web view runs at most kTransfersPerWebView checks and downloads at once;
// when it ends (its table goes), its transfers stop and their files go.

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "bridge/command_router.hpp"
#include "update/check_for_update.hpp"
#include "update/updater_settings.hpp"
#include "update/worker_pool.hpp"

namespace parvane::update {

class VerifiedPackage;

class UpdaterCommands {
 public:
  UpdaterCommands(UpdaterSettings settings, UpdaterContext context);
  // Stops every transfer still running and waits for its command to answer.
  ~UpdaterCommands();
  UpdaterCommands(const UpdaterCommands&) = delete;
  UpdaterCommands& operator=(const UpdaterCommands&) = delete;

  // The handlers keep a reference to this object: it must outlive the router's use of them.
  void add_to(bridge::CommandRouter& commands);
  // Returns once every command started so far has answered.
  void wait_idle() { pool_.wait_idle(); }

 private:
  void check(bridge::Invocation call);
  void download(bridge::Invocation call, bool then_install);
  void install(bridge::Invocation call);
  // Readies the installer of `package` and ends the application to start it; `responder`
  // hears of a failure before the end, and of nothing when the hand-off goes ahead.
  void hand_off(const PendingUpdate& update, std::shared_ptr<const VerifiedPackage> package,
                bridge::Responder responder) const;

  // A place among the web view's running transfers, given back when the transfer ends; none
  // when the web view has as many running as it may.
  class TransferSlot;
  std::shared_ptr<TransferSlot> take_transfer_slot(const std::string& webview_label);
  // What a transfer asks to learn whether to stop: the process is ending, or the web view that
  // asked for it has ended (its resource table is gone).
  std::function<bool()> cancellation(std::weak_ptr<bridge::ResourceTable> table) const;

  const UpdaterSettings settings_;
  const UpdaterContext context_;
  std::atomic<bool> stopping_ = false;
  std::mutex transfers_mutex_;
  std::map<std::string, std::size_t, std::less<>> transfers_;  // running, by web view label
  // Last, so that it is joined before the rest goes.
  WorkerPool pool_;
};

}  // namespace parvane::update
