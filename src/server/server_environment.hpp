#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os.hpp"

namespace parvane::server {

// What the web application learns from its environment. Paths are already text.
struct ServerEnvironment {
  std::uint16_t port = 0;
  std::string encryption_key;
  std::string user_data_dir;
  std::string db_path;
  std::string migrations_dir;
  std::string seed_dir;
};

using EnvNamesEqual = bool (*)(std::string_view, std::string_view);

// `base` with the server's twelve variables set: each replaces every entry of `base` whose name
// `names_equal` matches, and everything else passes through unchanged and in order. The
// application answers to two families of names (`PARVANE_` and, from before the product was
// renamed, `TESSORY_`), so both always carry the same values.
os::Environment with_server_environment(os::Environment base, const ServerEnvironment& server,
                                        EnvNamesEqual names_equal = os::env_names_equal);

}  // namespace parvane::server
