/*
 * Prepares and launches child programs: fresh_environment builds a map from this process's
 * variables, callers may add entries, and spawn turns the map into the child's whole environment.
 * This process's own environment stays unchanged. spawn does not wait, so reaping the returned pid
 * is left to the caller.
 */
#include "run_environment.hpp"

#include <fcntl.h>
#include <spawn.h>

#include <cstdio>
#include <cstdlib>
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
      // Split at the first '=', so "A=b=c" gives A the value "b=c".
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
  // The XDG specification requires mode 0700 here, while create_directories leaves the mode to the
  // umask.
  fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
  return env;
}

pid_t spawn(std::vector<std::string> argv, const Env& env, const fs::path& output) {
  std::vector<std::string> texts;
  for (const auto& [name, value] : env) {
    texts.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  // The pointers refer into `texts`, which must not grow from here on.
  for (std::string& text : texts) {
    envp.push_back(text.data());
  }
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (std::string& arg : argv) {
    args.push_back(arg.data());
  }
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  // Must follow the open of 1, so that errors reach the same file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child's pid becomes its session and process group id too, so kill(-pid) reaches the group.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    std::fprintf(stderr, "bench: cannot start %s\n", args[0]);
    std::exit(1);
  }
  return pid;
}

}  // namespace bench
