#include "server/server_environment.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace parvane::server {
namespace {

void set_variable(os::Environment& environment, const std::string& name, std::string value,
                  EnvNamesEqual names_equal) {
  const auto same_name = [&](const auto& entry) { return names_equal(entry.first, name); };
  const auto first = std::find_if(environment.begin(), environment.end(), same_name);
  if (first == environment.end()) {
    environment.emplace_back(name, std::move(value));
    return;
  }
  // An environment may hold a name twice (or in two spellings, where case does not count); the
  // child must see one value, not whichever copy its runtime happens to pick.
  *first = {name, std::move(value)};
  environment.erase(std::remove_if(std::next(first), environment.end(), same_name),
                    environment.end());
}

}  // namespace

os::Environment with_server_environment(os::Environment base, const ServerEnvironment& server,
                                        EnvNamesEqual names_equal) {
  const std::vector<std::pair<std::string, std::string>> variables{
      {"NODE_ENV", "production"},
      {"HOSTNAME", "127.0.0.1"},
      {"PORT", std::to_string(server.port)},
      {"APP_ENCRYPTION_KEY", server.encryption_key},
      {"PARVANE_USER_DATA_DIR", server.user_data_dir},
      {"PARVANE_DB_PATH", server.db_path},
      {"PARVANE_MIGRATIONS_DIR", server.migrations_dir},
      {"PARVANE_SEED_DIR", server.seed_dir},
      {"TESSORY_USER_DATA_DIR", server.user_data_dir},
      {"TESSORY_DB_PATH", server.db_path},
      {"TESSORY_MIGRATIONS_DIR", server.migrations_dir},
      {"TESSORY_SEED_DIR", server.seed_dir},
  };
  for (const auto& [name, value] : variables) {
    set_variable(base, name, value, names_equal);
  }
  return base;
}

}  // namespace parvane::server
