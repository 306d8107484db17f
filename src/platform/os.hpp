#pragma once

// The operating-system interface of the shell. Subsystems reach files, folders, the
// environment, processes, sockets, randomness and message boxes only through this header;
// posix/ and win32/ implement it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.hpp"

namespace parvane::os {

namespace fs = std::filesystem;

// An operating-system handle: a file descriptor or process id on POSIX, a HANDLE on Windows.
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kInvalidHandle = -1;

// ---- errors

// The system's message for `code`, then " (os error <code>)".
std::string os_error_text(int code);
// An Error for the calling thread's last system error (errno, or GetLastError on Windows).
Error last_os_error();

// ---- environment

// The variable's value; nullopt when it is unset or its value is not valid Unicode.
std::optional<std::string> env_var(const std::string& name);

using Environment = std::vector<std::pair<std::string, std::string>>;
// The process's own environment in its order. Entries that are not valid Unicode are kept as
// they are: they pass to children unchanged.
Environment current_environment();
// Names compare without regard to case on Windows and exactly elsewhere.
bool env_names_equal(std::string_view a, std::string_view b);

// ---- paths and folders

// The path as UTF-8 text; ill-formed sequences become U+FFFD.
std::string path_to_text(const fs::path& path);
fs::path path_from_text(std::string_view utf8);
// True when the file system returns the entry's metadata, links followed. Any error, access
// refused included, counts as absent; files and folders alike.
bool path_exists(const fs::path& path);
// Who may read what the shell creates. On POSIX `owner_only` gives folders 0700 and files 0600
// (the umask may take away more); on Windows the per-user folders are private already and both
// are the same. What exists already keeps its modes: the user may have chosen them.
enum class Privacy { system_default, owner_only };

// Creates the folder and every missing parent; an existing folder is fine.
Result<void> create_dir_all(const fs::path& path, Privacy privacy = Privacy::system_default);
// Creates one new folder, owner-only from its first moment (0700 on POSIX; on Windows it
// inherits the private access list of the per-user folders). False when the name exists already,
// whatever it is.
Result<bool> create_new_private_dir(const fs::path& path);
Result<fs::path> executable_path();

// Per-user folder for local, machine-bound data (the startup log's base); nullopt when the
// system does not say.
std::optional<fs::path> local_data_dir();
// Per-user folder for roaming application data (the app data folder's base).
std::optional<fs::path> roaming_data_dir();

// ---- files

// An open file that closes itself.
class File {
 public:
  File() = default;
  explicit File(NativeHandle handle) : handle_(handle) {}
  File(File&& other) noexcept : handle_(std::exchange(other.handle_, kInvalidHandle)) {}
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool is_open() const { return handle_ != kInvalidHandle; }
  NativeHandle native_handle() const { return handle_; }
  Result<void> write_all(std::string_view bytes);
  // A second handle to the same open file (same position, same append mode).
  Result<File> duplicate() const;

 private:
  NativeHandle handle_ = kInvalidHandle;
};

// Opens for appending (every write lands at the end), creating the file when it is missing and
// never truncating; other programs may read, write and delete it while it is open.
Result<File> open_append_shared(const fs::path& path, Privacy privacy = Privacy::system_default);
// The whole file as bytes.
Result<std::string> read_file(const fs::path& path);
// The whole content of a regular file (links followed) of at most `max_bytes`. Anything else, a
// folder, device, FIFO or socket or a larger file, is an error ("not a regular file", "larger
// than <max_bytes> bytes"); never blocks waiting for a writer.
Result<std::string> read_regular_file(const fs::path& path, std::size_t max_bytes);
// A fresh name beside `path` for a temporary file: ".<file name>.<16 random hex digits>.tmp".
// Callers still create it exclusively: the name only makes a clash unlikely.
fs::path temporary_sibling(const fs::path& path);
// Writes `bytes` to a temporary file in the same folder, flushes it to disk and renames it over
// `path`, so that `path` holds either its old content or all of `bytes`, never a part. With
// `owner_only`, the file is readable and writable by its owner alone.
Result<void> replace_file_atomically(const fs::path& path, std::string_view bytes, bool owner_only);
// The same, except that the temporary file is moved into place only when nothing is at `path`
// yet: true when it was, false (and `path` untouched) when another writer got there first.
Result<bool> create_file_atomically(const fs::path& path, std::string_view bytes, bool owner_only);

// ---- randomness

// Fills `out` from the system's cryptographically secure random source.
Result<void> fill_random(std::span<std::uint8_t> out);

// ---- message box

// A modal error box with an OK button. Blocks the calling thread until it is dismissed; works
// from any thread, before any window exists and while the event loop is blocked. A box that
// cannot be shown (no display, say) writes its caption and text to standard error instead.
void show_error_message_box(std::string_view caption, std::string_view text);
// Closes every message box that is up, as if it had been dismissed, and shows none from now on
// (their texts go to standard error instead): for a process that has been asked to end, where
// a box would only hold up the end. Any thread.
void close_message_boxes();

// ---- threads

// Runs `body` on a new named thread with a stack of `stack_bytes` and waits for it to end.
// Fails only when the thread cannot be created.
Result<void> run_on_joined_thread(const std::string& name, std::size_t stack_bytes,
                                  const std::function<void()>& body);

// Runs `body` with a stack of `stack_bytes`: on the calling thread when that is the main thread
// and its stack may grow that far (Linux grows it on demand up to the stack limit, 8 MiB by
// default), which saves a thread's start and the wait for it to be scheduled; otherwise as
// run_on_joined_thread does. Meant for the start of a program, while the main thread has used
// only a few pages of its stack.
Result<void> run_with_stack(const std::string& name, std::size_t stack_bytes,
                            const std::function<void()>& body);

// ---- processes

// The handles that make up one started child. Which of them a platform uses is its own business.
struct ProcessHandles {
  // POSIX: the process id. Windows: the process handle.
  NativeHandle process = kInvalidHandle;
  // POSIX: a pidfd, which names this very process even after its id has been reused.
  // Windows: the handle of the process's main thread.
  NativeHandle reference = kInvalidHandle;
  // Windows: the job object that holds the process and everything it starts, ended with the
  // shell. POSIX: unused; the process group plays that part.
  NativeHandle group = kInvalidHandle;
};

// A second, wait-only reference to a child: tells whether and how it has ended, without owning,
// stopping or reaping it. Copies share nothing; each closes its own handle.
class ProcessExitWatch {
 public:
  ProcessExitWatch() = default;
  explicit ProcessExitWatch(NativeHandle handle) : handle_(handle) {}
  ProcessExitWatch(ProcessExitWatch&& other) noexcept
      : handle_(std::exchange(other.handle_, kInvalidHandle)) {}
  ProcessExitWatch& operator=(ProcessExitWatch&& other) noexcept;
  ProcessExitWatch(const ProcessExitWatch&) = delete;
  ProcessExitWatch& operator=(const ProcessExitWatch&) = delete;
  ~ProcessExitWatch();

  // How the process ended ("exit code 3", "signal 9"), once it has ended within `timeout`;
  // nullopt while it still runs. A negative timeout waits for as long as it takes.
  std::optional<std::string> wait(std::chrono::milliseconds timeout) const;

 private:
  NativeHandle handle_ = kInvalidHandle;
};

// A started child process. Releasing the handle stops nothing: a process started with
// `end_with_shell` ends with the shell by the system's own means, whoever holds the handle.
class Process {
 public:
  Process() = default;
  explicit Process(ProcessHandles handles) : handles_(handles) {}
  Process(Process&& other) noexcept : handles_(std::exchange(other.handles_, {})) {}
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  // False for an empty or moved-from value.
  bool is_valid() const { return handles_.process != kInvalidHandle; }
  // The system's process id.
  int id() const;
  // Ends the process and everything it started (its process group on POSIX, its job on
  // Windows) at once, with no chance to clean up (exit code 1 on Windows), and collects its end
  // so that it leaves no zombie, waiting a moment at most. A process that has already ended
  // counts as success; an empty value does nothing.
  Result<void> terminate();
  // A wait-only reference for another thread to watch the process's end with.
  Result<ProcessExitWatch> exit_watch() const;

 private:
  ProcessHandles handles_;
};

struct SpawnOptions {
  fs::path program;
  std::vector<std::string> arguments;  // without the program itself
  fs::path working_directory;
  Environment environment;  // the child's complete environment
  // Standard output and error; standard input is the null device.
  const File* standard_output = nullptr;
  const File* standard_error = nullptr;
  // The system ends the child, and everything it starts, when the shell ends, however it ends:
  // killed included (on Linux the parent-death signal, on Windows a job object that kills on
  // close). Off for a process that must outlive the shell, such as its own successor.
  bool end_with_shell = false;
  // `owner_only`: what the child creates is its owner's alone, unless it asks otherwise (on
  // POSIX it starts with umask 077).
  Privacy created_files = Privacy::system_default;
};

// Starts a detached child: its own session (its own process group), no console or terminal.
Result<Process> spawn_detached(const SpawnOptions& options);

// This process's command line as the system started it, the program first, whatever main()
// has done with its argv since.
Result<std::vector<std::string>> command_line();

// ---- termination requests

// Calls `request` on a thread of its own each time the system asks the process to end politely
// (SIGTERM, SIGINT, SIGHUP on POSIX; a console close, logoff or shutdown on Windows), instead of
// ending it. Installed once per process; a second call replaces the callback.
void on_termination_request(std::function<void()> request);

// ---- single instance

// An exclusive lock on a file, held until the value is destroyed or the process ends, however
// it ends: the system releases it, so a crash never leaves it behind. The file itself stays.
class FileLock {
 public:
  FileLock() = default;
  explicit FileLock(NativeHandle handle) : file_(handle) {}
  bool is_held() const { return file_.is_open(); }

 private:
  File file_;
};

// Takes the lock on `path`, creating the file when it is missing. nullopt when another process
// holds it; an error when the file cannot be opened or created.
Result<std::optional<FileLock>> try_lock_file(const fs::path& path);

// A listening local (Unix-domain) socket that hands each connection's first line to a callback.
class LocalListener {
 public:
  LocalListener() = default;
  LocalListener(LocalListener&&) noexcept;
  LocalListener& operator=(LocalListener&&) noexcept;
  ~LocalListener();

 private:
  friend Result<LocalListener> listen_local(const fs::path&, std::function<void(std::string)>);
  // Ends the listening thread and closes the listener; nothing for an empty value.
  void stop();
  struct State;
  std::shared_ptr<State> state_;
};

// Listens at `path` (an earlier socket file there is replaced: the caller owns the name, for
// example by holding a FileLock beside it) and calls `on_message` on a thread of its own with the
// first line (up to 256 bytes) of every connection.
Result<LocalListener> listen_local(const fs::path& path,
                                   std::function<void(std::string line)> on_message);
// Connects to a listener at `path` and sends `line` and a line feed.
Result<void> send_local(const fs::path& path, std::string_view line);

// ---- shell execute

// Opens `program` with `parameters`, one command-line text, the way the Windows shell's "open"
// does: detached, shown, no working folder of its own. On POSIX the program is started
// directly, its arguments split from `parameters` by the Windows command-line rules so that
// it receives what it would on Windows. Fails when the program could not be started.
Result<void> shell_execute(const fs::path& program, const std::string& parameters);

// Hands a web or mail address (http:, https: or mailto:, any letter case) to the user's default
// handler, detached: on Linux `xdg-open` found on PATH, with the address as its one argument; on
// Windows the shell's "open" of the address. Anything else is refused ("not a web or mail
// address"), so that no address can make it start a program or open a file.
Result<void> open_with_default_handler(std::string_view address);

// ---- TCP on the loopback interface

// Binds an IPv4 listener to 127.0.0.1 port `wanted` (backlog 128), reads the port it got and
// closes it. With port 0 the system chooses; failures then carry "bind ephemeral port" or
// "local addr" in front of the system's text, and "bind port <wanted>" otherwise. A port that
// a listener holds is refused; one that only closed connections linger on (TIME_WAIT) is not,
// as the server that binds it after the probe would not be refused either.
Result<std::uint16_t> probe_free_loopback_port(std::uint16_t wanted = 0);
// One blocking connect to `ipv4_literal`:`port`; a connection is closed at once without
// sending anything. True when it was established.
bool tcp_connect_once(const std::string& ipv4_literal, std::uint16_t port);

}  // namespace parvane::os
