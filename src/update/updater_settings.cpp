/*
 * Turns the application's JSON settings into an UpdaterSettings in two stages: reading, which
 * settles shape and types, and a separate check of the endpoint schemes. read_member does the
 * shared work: it finds a key through member(), hands its value to the given reader and stores the
 * outcome only on success, so an absent key leaves the default. Errors travel back as Result
 * values, and the first one in reading order is reported.
 */
#include "update/updater_settings.hpp"

#include <memory>
#include <optional>

#include "platform/url.hpp"
#include "update/json_read.hpp"

namespace parvane::update {
namespace {

using Json = nlohmann::ordered_json;

// Finds `name` or its alias in `object`; both present is a duplicate.
Result<const Json*> member(const Json& object, const std::string& name, const std::string& alias) {
  const auto by_name = object.find(name);
  // A key whose alias equals its name counts as having no alias; otherwise `pubkey` would match
  // twice and be refused as its own duplicate.
  const auto by_alias = alias == name ? object.end() : object.find(alias);
  if (by_name != object.end() && by_alias != object.end()) {
    return Error("duplicate field `" + name + "`");
  }
  if (by_name != object.end()) {
    // Points into `object`, so the result is good only while that JSON lives.
    return &*by_name;
  }
  if (by_alias != object.end()) {
    return &*by_alias;
  }
  // A null pointer means absent; a member holding JSON null is returned like any other and left to
  // its reader.
  return static_cast<const Json*>(nullptr);
}

Result<std::vector<std::string>> read_endpoints(const Json& value) {
  Result<std::vector<std::string>> urls = read_strings(value);
  if (!urls) {
    return urls.error();
  }
  // Only asks that each URL has a readable scheme; whether that scheme is https is left to
  // check_updater_settings.
  for (const std::string& url : urls.value()) {
    if (Result<std::string> scheme = url_scheme(url); !scheme) {
      return scheme.error();
    }
  }
  return urls;
}

Result<InstallMode> read_install_mode(const Json& value) {
  Result<std::string> text = read_string(value);
  if (!text) {
    return text.error();
  }
  if (text.value() == "basicUi") {
    return InstallMode::basic_ui;
  }
  if (text.value() == "quiet") {
    return InstallMode::quiet;
  }
  if (text.value() == "passive") {
    return InstallMode::passive;
  }
  return Error("unknown variant `" + text.value() + "`, expected one of `basicUi`, `quiet`, " +
               "`passive`");
}

// Reads the member `name` (or `alias`) with `read` into `target`, keeping the default when the
// member is absent.
template <class T, class Reader>
Result<void> read_member(const Json& object, const std::string& name, const std::string& alias,
                         Reader read, T& target) {
  Result<const Json*> found = member(object, name, alias);
  if (!found) {
    return found.error();
  }
  if (found.value() == nullptr) {
    return {};
  }
  auto value = read(*found.value());
  if (!value) {
    return value.error();
  }
  target = std::move(value.value());
  return {};
}

Result<WindowsUpdaterSettings> read_windows(const Json& value) {
  if (!value.is_object()) {
    return invalid_type(value, "struct WindowsUpdaterSettings");
  }
  WindowsUpdaterSettings windows;
  if (Result<void> r = read_member(value, "installMode", "install-mode", read_install_mode,
                                   windows.install_mode);
      !r) {
    return r.error();
  }
  if (Result<void> r = read_member(value, "installerArgs", "installer-args", read_strings,
                                   windows.installer_args);
      !r) {
    return r.error();
  }
  return windows;
}

}  // namespace

Result<UpdaterSettings> read_updater_settings(const nlohmann::ordered_json& json) {
  if (!json.is_object()) {
    return invalid_type(json, "struct UpdaterSettings");
  }
  UpdaterSettings settings;
  // Optional, because a plain string could not tell an absent key from an empty value.
  std::optional<std::string> pubkey;
  // The array runs all six reads in order, even after a failure; with a bad `endpoints` and a bad
  // `windows`, the loop below reports `endpoints`.
  const Result<void> steps[] = {
      read_member(json, "endpoints", "endpoints", read_endpoints, settings.endpoints),
      read_member(json, "pubkey", "pubkey", read_string, pubkey),
      read_member(json, "windows", "windows", read_windows, settings.windows),
      read_member(json, "dangerousInsecureTransportProtocol",
                  "dangerous-insecure-transport-protocol", read_bool,
                  settings.dangerous_insecure_transport_protocol),
      read_member(json, "dangerousAcceptInvalidCerts", "dangerous-accept-invalid-certs", read_bool,
                  settings.dangerous_accept_invalid_certs),
      read_member(json, "dangerousAcceptInvalidHostnames", "dangerous-accept-invalid-hostnames",
                  read_bool, settings.dangerous_accept_invalid_hostnames),
  };
  for (const Result<void>& step : steps) {
    if (!step) {
      return step.error();
    }
  }
  if (!pubkey) {
    return Error("missing field `pubkey`");
  }
  settings.pubkey = std::move(*pubkey);
  return settings;
}

Result<void> check_updater_settings(const UpdaterSettings& settings) {
  if (settings.dangerous_insecure_transport_protocol) {
    return {};
  }
  for (const std::string& endpoint : settings.endpoints) {
    Result<std::string> scheme = url_scheme(endpoint);
    // A URL whose scheme cannot be read is refused like one with the wrong scheme. An empty
    // endpoint list never gets here and passes.
    if (!scheme || scheme.value() != "https") {
      return Error("The configured updater endpoint must use a secure protocol like `https`.");
    }
  }
  return {};
}

}  // namespace parvane::update
