#pragma once

// The updater's settings, read from the application definition when the plug-in is registered.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace parvane::update {

enum class InstallMode { basic_ui, quiet, passive };

struct WindowsUpdaterSettings {
  InstallMode install_mode = InstallMode::passive;
  std::vector<std::string> installer_args;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // absolute URLs, tried in order
  std::string pubkey;
  WindowsUpdaterSettings windows;
  bool dangerous_insecure_transport_protocol = false;
  bool dangerous_accept_invalid_certs = false;
  bool dangerous_accept_invalid_hostnames = false;
};

// Reads the settings: camelCase keys or their kebab-case aliases, unknown keys ignored. A value
// of the wrong type, a missing `pubkey` or a key given under both names is refused with the
// reader's message.
Result<UpdaterSettings> read_updater_settings(const nlohmann::ordered_json& json);

// The registration check: every endpoint must use https unless insecure transport is allowed.
Result<void> check_updater_settings(const UpdaterSettings& settings);

}  // namespace parvane::update
