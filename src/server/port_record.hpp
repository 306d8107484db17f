#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace parvane::server {

// The data folder's record of the loopback ports its server answered on, the latest first. The
// page's origin is the server's address, and the engine keeps cookies apart from it but
// localStorage and IndexedDB by origin: the same port at every start keeps what the page stored.
inline constexpr const char* kPortRecordFileName = "server-port";

// How many of the latest origins keep what pages stored under them; storage of older ones is let
// go, so that a port that cannot be reused does not pile up storage start after start.
inline constexpr std::size_t kKeptOrigins = 3;

// The ports in a record's text: one decimal port per line, the latest first, at most
// kKeptOrigins of them. The first line must be a port; a later line that is not is dropped
// (the record is rewritten whole, so it only shows up in a record someone else edited).
// Errors: "the port record is empty", "the port record is not a number", "the port record is
// out of range".
Result<std::vector<std::uint16_t>> parse_port_record(std::string_view text);

// The record's text for `ports`, the latest first (at most kKeptOrigins of them are kept).
std::string port_record_text(const std::vector<std::uint16_t>& ports);

// The ports recorded in `app_data_dir`. Errors: "no port recorded yet" when there is no record,
// the system's reason when it cannot be read, or what parse_port_record says about it.
Result<std::vector<std::uint16_t>> read_port_record(const std::filesystem::path& app_data_dir);

// Puts `port` first in the record of `app_data_dir` (owner-only, replaced atomically), with the
// ports recorded before it after it. Returns the ports now recorded.
Result<std::vector<std::uint16_t>> record_server_port(const std::filesystem::path& app_data_dir,
                                                      std::uint16_t port);

}  // namespace parvane::server
