/*
 * Builds a private copy of the shell below a temporary root and gives tests the means to start it,
 * close it and read what it leaves behind. The constructor copies the shell's own files. Tests
 * then add node, a web application or a recording dialog helper before they call start, so leaving
 * one out is how a broken install is made. start points the child at fixed file names below the
 * root, and the log, dialog and report readers look at those same files. Nothing here clears them
 * between starts, so a second start in one test adds to what the first one reported.
 */
#include "installed_shell.hpp"

#include <sodium.h>
#include <unistd.h>

#include "platform/text.hpp"

namespace parvane::testing {
namespace {

// Asks the shell for node on the PATH, then follows symbolic links to the real file. If the lookup
// prints nothing, at(0) throws and the test fails here instead of later with a dangling link.
fs::path node_path() {
  const CommandResult which = run_command({"/bin/sh", "-c", "command -v node"});
  return fs::canonical(lines_of(which.output).at(0));
}

}  // namespace

std::string sha256_hex(const std::string& text) {
  std::uint8_t digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return parvane::text::to_hex(digest);
}

// app_ is built from root_, which works because the header declares root_ first and members are
// initialised in declaration order. The resources folder is created empty here, since install_node
// and install_web_app expect it to exist.
InstalledShellTest::InstalledShellTest() : app_(root_ / "Program Files" / "Parvane") {
  fs::create_directories(app_ / "resources");
  fs::copy_file(bin_dir() / "tessory-shell", app_ / "tessory-shell");
  fs::copy_file(bin_dir() / "tessory-shell-dialog", app_ / "tessory-shell-dialog");
  fs::copy_file(bin_dir() / PARVANE_WEBVIEW_MODULE_FILE, app_ / PARVANE_WEBVIEW_MODULE_FILE);
  fs::copy(bin_dir() / PARVANE_WEB_EXTENSION_DIR, app_ / PARVANE_WEB_EXTENSION_DIR,
           fs::copy_options::recursive);
}

void InstalledShellTest::install_node() {
  fs::create_symlink(node_path(), app_ / "resources" / "node");
}

void InstalledShellTest::install_program(const fs::path& program) {
  // The constructor has already put the shell under this name, and copy_file would report an error
  // for an existing target without overwrite_existing.
  fs::copy_file(program, executable(), fs::copy_options::overwrite_existing);
}

void InstalledShellTest::install_web_app(const fs::path& source) {
  const fs::path next = app_ / "resources" / "next";
  fs::copy(source, next, fs::copy_options::recursive);
  // A fixture's server finds the module the fixtures share beside it, as in the source tree.
  if (source.parent_path() == fixtures_dir()) {
    // The parent test compares paths as written: a source given with a trailing slash has itself
    // as parent and would miss the shared modules.
    fs::copy(fixtures_dir() / "node_modules", next / "node_modules", fs::copy_options::recursive);
  }
}

void InstalledShellTest::record_dialogs() {
  const fs::path helper = app_ / "tessory-shell-dialog";
  fs::remove(helper);
  // One box gives its caption, its text, a "server:" line if the pid file has content, and a
  // closing "--". kill -0 sends no signal and only tells whether the process exists. The "--" is
  // written after the sleep, so a record without it belongs to a box that is still open.
  write_text(helper,
             "#!/bin/sh\n"
             "printf '%s\\n%s\\n' \"$1\" \"$2\" >> \"$DIALOG_RECORD\"\n"
             "if [ -s \"$WEBAPP_PID_FILE\" ]; then\n"
             "  if kill -0 \"$(cat \"$WEBAPP_PID_FILE\")\" 2>/dev/null; then state=running; "
             "else state=gone; fi\n"
             "  echo \"server: $state\" >> \"$DIALOG_RECORD\"\n"
             "fi\n"
             "sleep \"${DIALOG_HOLD_SECONDS:-0}\"\n"
             "echo -- >> \"$DIALOG_RECORD\"\n");
  fs::permissions(helper, fs::perms::all);
}

// The home folder lies inside the root, so owning it is not enough: "nobody" must also be able to
// pass through the root and create the report and pid files there. Changing the owner needs a test
// run as root.
void InstalledShellTest::hand_home_to_nobody() {
  fs::permissions(root_.path(), fs::perms::all);
  fs::create_directories(home());
  fs::permissions(root_.path(), fs::perms::all);
  run_command({"chown", "-R", "nobody:nogroup", home().string()});
}

void InstalledShellTest::close_window() {
  EXPECT_EQ(run_command({(bin_dir() / "x_close_window").string(), "Parvane"}).exit_code, 0);
}

void InstalledShellTest::close(Child& shell) {
  close_window();
  EXPECT_EQ(shell.wait_for_exit(std::chrono::seconds(30)), 0) << shell_output();
}

std::unique_ptr<Child> InstalledShellTest::start(const StartOptions& options) {
  std::map<std::string, std::string> env = {
      {"HOME", home().string()},
      {"XDG_STATE_HOME", (home() / "state").string()},
      {"XDG_DATA_HOME", (home() / "data").string()},
      {"NO_AT_BRIDGE", "1"},
      {"WEBAPP_REPORT_FILE", (root_ / "report").string()},
      {"WEBAPP_PID_FILE", (root_ / "pid").string()},
      {"DIALOG_RECORD", (root_ / "dialogs").string()},
      // The server must get its own values, whatever the shell inherited.
      {"NODE_ENV", "development"},
      {"HOSTNAME", "workstation"},
      {"PARVANE_INHERITED", "kept"}};
  // Applied last, so a test can replace a default above as well as add names of its own.
  for (const auto& [name, value] : options.extra_env) {
    env[name] = value;
  }
  // With the cache and config variables unset, programs that follow the XDG rules fall back to
  // folders below HOME, which is the test's own, and not to those of whoever runs the tests.
  return std::make_unique<Child>(
      ChildOptions{.argv = {executable().string()},
                   .set_env = env,
                   .unset_env = {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"},
                   .working_directory = root_.path(),
                   .output_file = root_ / "shell-output",
                   .unprivileged = options.unprivileged});
}

// Reads the whole report again on each poll, so count covers all starts of the test so far: the
// second start's event needs a count of 2. On a timeout it returns the fewer reports it has, so
// callers must check the size.
std::vector<Json> InstalledShellTest::wait_for_reports(const std::string& event, std::size_t count,
                                                       std::chrono::milliseconds timeout) {
  std::vector<Json> found;
  wait_until(
      [&] {
        // Each poll starts from the first line again; without this, reports seen by an earlier
        // poll would be counted twice.
        found.clear();
        for (const std::string& line : lines_of(read_text(root_ / "report"))) {
          // The server may be in the middle of writing the last line. With exceptions turned off,
          // such a fragment comes back as a discarded value and is picked up whole by a later
          // poll.
          Json report = Json::parse(line, nullptr, false);
          if (!report.is_discarded() && report["event"] == event) {
            found.push_back(report);
          }
        }
        return found.size() >= count;
      },
      timeout);
  return found;
}

// Returns the oldest match, not the latest. After a second start in the same test this would still
// be the first start's report.
std::optional<Json> InstalledShellTest::wait_for_report(const std::string& event,
                                                        std::chrono::milliseconds timeout) {
  std::vector<Json> found = wait_for_reports(event, 1, timeout);
  if (found.empty()) {
    return std::nullopt;
  }
  return found.front();
}

}  // namespace parvane::testing
