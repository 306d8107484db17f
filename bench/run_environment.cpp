#include "run_environment.hpp"

#include <ctime>

extern char** environ;

namespace bench {

namespace fs = std::filesystem;

long long realtime_ns() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

Env fresh_environment(const fs::path& root) {
  Env env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const auto equals = text.find('=');
    if (equals != std::string::npos) {
      env[text.substr(0, equals)] = text.substr(equals + 1);
    }
  }
  for (const auto& [name, folder] : Env{{"HOME", "home"},
                                        {"XDG_DATA_HOME", "data"},
                                        {"XDG_STATE_HOME", "state"},
                                        {"XDG_CACHE_HOME", "cache"},
                                        {"XDG_CONFIG_HOME", "config"},
                                        {"XDG_RUNTIME_DIR", "run"}}) {
    fs::create_directories(root / folder);
    env[name] = (root / folder).string();
  }
  fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
  return env;
}

}  // namespace bench
