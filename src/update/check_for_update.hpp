#pragma once

// Asks the configured feeds whether a newer release exists.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/successor.hpp"
#include "platform/result.hpp"
#include "update/header_set.hpp"
#include "update/pending_update.hpp"
#include "update/update_platform.hpp"
#include "update/updater_settings.hpp"

namespace parvane::update {

// Options a page gives one check.
struct CheckOptions {
  HeaderPairs headers;
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;
  std::optional<std::string> target;  // replaces the platform key
  bool allow_downgrades = false;
};

// What the check needs to know about the running program. The shell fills it once at start.
struct UpdaterContext {
  std::string app_name;         // "Parvane"
  std::string current_version;  // "1.0.0"
  UpdatePlatform platform = current_update_platform();
  std::vector<std::string> process_arguments;  // program first
  // Ends the application and then starts `installer` (App::exit_and_start); false when the
  // application is ending already.
  std::function<bool(framework::Successor installer)> end_with;
  // Replaces the system's trust store for the feed request and the download: tests only.
  std::optional<std::filesystem::path> trusted_ca_file;
  // Where downloads make their update folders; none: the user's temporary folder.
  std::optional<std::filesystem::path> temp_folder;
};

// Tries the endpoints in order. Nothing when no newer release (or, with downgrades allowed, no
// different one) is offered; an error with the display text the page is to show otherwise.
// A feed body larger than kLargestFeedBytes fails its endpoint as a body error, and the next
// endpoint is tried. Blocks: callers run it off the event loop; `cancelled`, when given, is asked
// now and then and ends the request when it says so.
Result<std::optional<PendingUpdate>> check_for_update(const UpdaterSettings& settings,
                                                      const UpdaterContext& context,
                                                      const CheckOptions& options,
                                                      const std::function<bool()>& cancelled = {});

}  // namespace parvane::update
