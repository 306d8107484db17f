#pragma once

// One running shell per data folder. The first start holds a lock file in the folder for as long
// as it runs (the system drops it when the process ends, crashed or not) and listens on a local
// socket beside it; a later start finds the lock taken, asks the first to bring its window to the
// front, and ends without starting a server.

#include <filesystem>
#include <mutex>
#include <optional>

#include "framework/app.hpp"
#include "platform/os.hpp"
#include "server/spawn_next_server.hpp"

namespace parvane::shell {

inline constexpr const char* kInstanceLockFileName = "instance.lock";
inline constexpr const char* kInstanceSocketFileName = "instance.sock";
// What a later start sends to the running one.
inline constexpr const char* kShowRequest = "show";

// Managed state: the lock and the listener of the running instance.
class InstanceState {
 public:
  void hold(os::FileLock lock, os::LocalListener listener);
  // Lets go of both, so that a successor (a restart) can take them before this process is gone.
  void release();

 private:
  std::mutex lock_;
  std::optional<os::FileLock> file_lock_;
  os::LocalListener listener_;
};

// Claims the data folder for this start. True: this is the only running shell for the folder
// (or the folder cannot hold a lock at all, which is logged; such a folder cannot hold a key
// either, and that start fails on it). False: another shell runs for it and has been asked to
// show its window.
bool claim_single_instance(framework::App& app, const std::filesystem::path& app_data_dir,
                           const server::LogWriter& write_log);

// Brings the main window, or else every window, to the front. Main thread.
void present_windows(framework::App& app);

}  // namespace parvane::shell
