#include "update/updater_commands.hpp"

#include <chrono>
#include <cstdint>
#include <limits>

#include "bridge/arguments.hpp"
#include "update/download_update.hpp"
#include "update/install_update.hpp"
#include "update/update_limits.hpp"
#include "update/update_metadata.hpp"

namespace parvane::update {
namespace {

using bridge::Invocation;
using bridge::Json;
using bridge::Reply;
using bridge::ResourceId;

// Milliseconds as a page gives them; a count beyond what the clock can hold means "no sooner
// than the clock allows".
Result<std::optional<std::chrono::milliseconds>> timeout_argument(const Invocation& call) {
  PARVANE_TRY_ASSIGN(const std::optional<std::uint64_t> millis,
                     bridge::optional_argument<std::uint64_t>(call, "timeout"));
  // Absent stays absent rather than becoming zero, so the caller can tell no timeout from a
  // timeout of 0.
  if (!millis) {
    return std::optional<std::chrono::milliseconds>();
  }
  constexpr auto kLargest =
      static_cast<std::uint64_t>(std::numeric_limits<std::chrono::milliseconds::rep>::max());
  // Capped while still unsigned: with a 64-bit signed count, 18446744073709551615 would turn into
  // -1 in the cast, whereas here it becomes 9223372036854775807.
  return std::optional(std::chrono::milliseconds(
      static_cast<std::chrono::milliseconds::rep>(std::min(*millis, kLargest))));
}

Result<CheckOptions> check_options(const Invocation& call) {
  CheckOptions options;
  PARVANE_TRY_ASSIGN(std::optional<HeaderPairs> headers,
                     bridge::optional_argument<HeaderPairs>(call, "headers"));
  options.headers = std::move(headers).value_or(HeaderPairs{});
  PARVANE_TRY_ASSIGN(options.timeout, timeout_argument(call));
  PARVANE_TRY_ASSIGN(options.proxy, bridge::optional_argument<std::string>(call, "proxy"));
  PARVANE_TRY_ASSIGN(options.target, bridge::optional_argument<std::string>(call, "target"));
  PARVANE_TRY_ASSIGN(const std::optional<bool> downgrades,
                     bridge::optional_argument<bool>(call, "allowDowngrades"));
  options.allow_downgrades = downgrades.value_or(false);
  return options;
}

Result<DownloadOptions> download_options(const Invocation& call) {
  DownloadOptions options;
  PARVANE_TRY_ASSIGN(options.headers, bridge::optional_argument<HeaderPairs>(call, "headers"));
  PARVANE_TRY_ASSIGN(options.timeout, timeout_argument(call));
  return options;
}

// Turns a null lookup into an error that names the id, so callers can use the pointer without a
// check.
template <class T>
Result<std::shared_ptr<T>> look_up(const bridge::ResourceTable& table, ResourceId id) {
  std::shared_ptr<T> found = table.get<T>(id);
  if (found == nullptr) {
    return Error(bridge::invalid_resource_text(id));
  }
  return found;
}

// Answers with what `then` makes of the value, or with the error when `result` failed.
template <class T, class Then>
void answer(bridge::Responder& responder, Result<T> result, Then&& then) {
  // Each path consumes the responder, so a caller must not use it afterwards. `then` runs only on
  // success and returns a Result<Reply> of its own, so a late failure can still be reported.
  if (!result) {
    std::move(responder).reject(result.error());
  } else if constexpr (std::is_void_v<T>) {
    std::move(responder).answer(then());
  } else {
    std::move(responder).answer(then(std::move(result).value()));
  }
}

std::string too_many_transfers_text() {
  return "Too many updater transfers are running for this page: at most " +
         std::to_string(kTransfersPerWebView) + " checks and downloads at once";
}

std::string webview_ended_text() {
  return "The page that asked for the update has gone";
}

std::string already_ending_text() {
  return "The update was not installed: the application is ending already";
}

}  // namespace

// Only gives a place back; take_transfer_slot has already counted it. Copying is barred because a
// second destructor would subtract the same place twice.
class UpdaterCommands::TransferSlot {
 public:
  TransferSlot(UpdaterCommands& owner, std::string webview_label)
      : owner_(owner), webview_label_(std::move(webview_label)) {}
  TransferSlot(const TransferSlot&) = delete;
  TransferSlot& operator=(const TransferSlot&) = delete;
  ~TransferSlot() {
    const std::lock_guard lock(owner_.transfers_mutex_);
    const auto found = owner_.transfers_.find(webview_label_);
    // With two running, the count drops to 1 and the entry stays; the last one brings it to 0 and
    // removes the entry, so labels of ended web views do not pile up.
    if (found != owner_.transfers_.end() && --found->second == 0) {
      owner_.transfers_.erase(found);
    }
  }

 private:
  // The destructor locks the owner's mutex, so no slot may outlive the owner; slots live in pool
  // tasks, which the owner waits for before its members go.
  UpdaterCommands& owner_;
  std::string webview_label_;
};

UpdaterCommands::UpdaterCommands(UpdaterSettings settings, UpdaterContext context)
    : settings_(std::move(settings)), context_(std::move(context)) {}

UpdaterCommands::~UpdaterCommands() {
  // The pool joins its threads when it goes; a stalled transfer must not keep it waiting.
  stopping_ = true;
  // Waits while every member still exists, since running tasks read the settings, the context and
  // the transfer map. The flag has to be set first, or the wait could last as long as the slowest
  // transfer.
  pool_.wait_idle();
}

// Checks and counts under one lock, so two callers cannot both take the last free place. Null
// means the limit is reached, and the count is then left as it was.
std::shared_ptr<UpdaterCommands::TransferSlot> UpdaterCommands::take_transfer_slot(
    const std::string& webview_label) {
  const std::lock_guard lock(transfers_mutex_);
  std::size_t& running = transfers_[webview_label];
  if (running >= kTransfersPerWebView) {
    return nullptr;
  }
  ++running;
  return std::make_shared<TransferSlot>(*this, webview_label);
}

std::function<bool()> UpdaterCommands::cancellation(
    std::weak_ptr<bridge::ResourceTable> table) const {
  // Captures the table weakly, as a strong pointer would keep it alive and expired() would never
  // turn true. It also captures this object, so it must not be called once the object has gone.
  return [this, table = std::move(table)] { return stopping_.load() || table.expired(); };
}

void UpdaterCommands::add_to(bridge::CommandRouter& commands) {
  commands.add("updater", "check", [this](Invocation call) { check(std::move(call)); });
  commands.add("updater", "download",
               [this](Invocation call) { download(std::move(call), /*then_install=*/false); });
  commands.add("updater", "download_and_install",
               [this](Invocation call) { download(std::move(call), /*then_install=*/true); });
  commands.add("updater", "install", [this](Invocation call) { install(std::move(call)); });
}

void UpdaterCommands::check(Invocation call) {
  Result<CheckOptions> options = check_options(call);
  if (!options) {
    std::move(call.responder).reject(options.error());
    return;
  }
  std::shared_ptr<TransferSlot> slot = take_transfer_slot(call.sender.webview_label);
  if (!slot) {
    std::move(call.responder).reject(Error(too_many_transfers_text()));
    return;
  }
  // Held weakly: the table going is how the check learns that its web view has ended.
  std::weak_ptr<bridge::ResourceTable> weak_table = call.resources();
  pool_.post([this, options = std::move(options).value(), weak_table, slot = std::move(slot),
              responder = std::move(call.responder)]() mutable {
    answer(responder, check_for_update(settings_, context_, options, cancellation(weak_table)),
           [&](std::optional<PendingUpdate> found) -> Result<Reply> {
             if (!found) {
               return Reply(Json(nullptr));
             }
             // Everything that can fail comes before the table is touched.
             PARVANE_TRY_ASSIGN(const std::optional<std::string> date, release_date_text(*found));
             const std::shared_ptr<bridge::ResourceTable> table = weak_table.lock();
             if (table == nullptr) {
               return Error(webview_ended_text());
             }
             auto update = std::make_shared<PendingUpdate>(std::move(*found));
             PARVANE_TRY_ASSIGN(const ResourceId rid, table->add(update));
             return Reply(bridge::JsonText{update_metadata_text(rid, *update, date)});
           });
  });
}

void UpdaterCommands::download(Invocation call, bool then_install) {
  struct Request {
    std::shared_ptr<const PendingUpdate> update;
    bridge::CallbackId channel = 0;
    DownloadOptions options;
  };
  Result<Request> request = [&]() -> Result<Request> {
    PARVANE_TRY_ASSIGN(const ResourceId rid, bridge::required_argument<ResourceId>(call, "rid"));
    PARVANE_TRY_ASSIGN(const bridge::CallbackId channel,
                       bridge::channel_id_argument(call, "onEvent"));
    PARVANE_TRY_ASSIGN(DownloadOptions options, download_options(call));
    // The stored update is never changed: this download's own headers and timeout travel in
    // its options.
    PARVANE_TRY_ASSIGN(std::shared_ptr<const PendingUpdate> update,
                       look_up<PendingUpdate>(*call.resources(), rid));
    return Request{.update = std::move(update), .channel = channel, .options = std::move(options)};
  }();
  if (!request) {
    std::move(call.responder).reject(request.error());
    return;
  }
  std::shared_ptr<TransferSlot> slot = take_transfer_slot(call.sender.webview_label);
  if (!slot) {
    std::move(call.responder).reject(Error(too_many_transfers_text()));
    return;
  }
  // Opened only now: a call refused above sends the page nothing on its channel.
  auto channel = std::make_shared<bridge::Channel>(call.open_channel(request->channel));
  std::weak_ptr<bridge::ResourceTable> weak_table = call.resources();
  pool_.post([this, update = request->update, options = request->options,
              channel = std::move(channel), then_install, weak_table, slot = std::move(slot),
              responder = std::move(call.responder)]() mutable {
    Result<VerifiedPackage> package = download_update(
        *update, options,
        [&channel](const DownloadProgressEvent& event) {
          channel->send(Reply(Json(download_event_json(event))));
        },
        cancellation(weak_table));
    // Ends the page's stream before the page hears the outcome.
    channel.reset();
    if (!package) {
      std::move(responder).reject(package.error());
      return;
    }
    const std::shared_ptr<bridge::ResourceTable> table = weak_table.lock();
    if (table == nullptr) {
      // Nobody is left to install or keep it: the file goes with the package.
      std::move(responder).reject(Error(webview_ended_text()));
      return;
    }
    if (then_install) {
      // Held by the installer's hand-off alone: a failure drops the file.
      hand_off(*update, std::make_shared<const VerifiedPackage>(std::move(package).value()),
               std::move(responder));
      return;
    }
    answer(responder, table->add(std::make_shared<VerifiedPackage>(std::move(package).value())),
           [](ResourceId rid) -> Result<Reply> { return Reply(Json(rid)); });
  });
}

void UpdaterCommands::install(Invocation call) {
  const auto found = [&]() -> Result<std::pair<std::shared_ptr<const PendingUpdate>,
                                               std::shared_ptr<const VerifiedPackage>>> {
    PARVANE_TRY_ASSIGN(const ResourceId update_rid,
                       bridge::required_argument<ResourceId>(call, "updateRid"));
    PARVANE_TRY_ASSIGN(const ResourceId bytes_rid,
                       bridge::required_argument<ResourceId>(call, "bytesRid"));
    const std::shared_ptr<bridge::ResourceTable> table = call.resources();
    PARVANE_TRY_ASSIGN(std::shared_ptr<const PendingUpdate> update,
                       look_up<PendingUpdate>(*table, update_rid));
    PARVANE_TRY_ASSIGN(std::shared_ptr<const VerifiedPackage> package,
                       look_up<VerifiedPackage>(*table, bytes_rid));
    return std::pair{std::move(update), std::move(package)};
  }();
  if (!found) {
    std::move(call.responder).reject(found.error());
    return;
  }
  pool_.post([this, objects = found.value(), responder = std::move(call.responder)]() mutable {
    // On a failure both objects stay in the table for another try.
    hand_off(*objects.first, objects.second, std::move(responder));
  });
}

void UpdaterCommands::hand_off(const PendingUpdate& update,
                               std::shared_ptr<const VerifiedPackage> package,
                               bridge::Responder responder) const {
  Result<InstallerLaunch> launch = install_update(update, *package);
  if (!launch) {
    std::move(responder).reject(launch.error());
    return;
  }
  // The page hears nothing of a hand-off that goes ahead: the answer waits with the installer,
  // which lives until the process ends.
  auto unanswered = std::make_shared<bridge::Responder>(std::move(responder));
  const bool ending = context_.end_with({
      .name = "the installer",
      .start = [launch = std::move(launch).value(), package, unanswered]() -> Result<void> {
        // The file outlives the windows' resource tables and this process.
        package->hand_off();
        return start_installer(launch);
      },
  });
  if (!ending) {
    std::move(*unanswered).reject(Error(already_ending_text()));
  }
}

}  // namespace parvane::update
