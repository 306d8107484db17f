#pragma once

// An update found by a check: everything the download and the installation need, so that
// neither has to look at the settings or the feed again.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "appdef/semver.hpp"
#include "update/header_set.hpp"
#include "update/rfc3339.hpp"
#include "update/updater_settings.hpp"

namespace parvane::update {

struct PendingUpdate {
  std::string app_name;
  std::string current_version;
  SemVer version;
  std::optional<DateTime> date;
  std::optional<std::string> body;
  std::string raw_json;  // the feed's text as served, checked to be JSON
  std::string download_url;
  std::string signature;
  std::string target;
  HeaderSet headers;  // the page's, without the Accept the check adds for itself
  std::optional<std::string> proxy;
  std::optional<std::chrono::milliseconds> timeout;  // never the check's own
  std::string pubkey;
  InstallMode install_mode = InstallMode::passive;
  std::vector<std::string> installer_args;
  bool dangerous_accept_invalid_certs = false;
  bool dangerous_accept_invalid_hostnames = false;
  std::optional<std::filesystem::path> trusted_ca_file;  // tests only
  std::optional<std::filesystem::path> temp_folder;      // none: the user's temporary folder
  std::vector<std::string> process_arguments;            // the shell's command line, program first
};

}  // namespace parvane::update
