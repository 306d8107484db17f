#pragma once

// The real tessory-shell, installed the way users get it (the executable, its dialog helper, its
// web view module, resources/node and resources/next), with a real node running the sample web
// application, under Xvfb. Each test has its own home, data and log folders.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/fixtures.hpp"
#include "support/temp_dir.hpp"

namespace parvane::testing {

using Json = nlohmann::json;

std::string sha256_hex(const std::string& text);

class InstalledShellTest : public ::testing::Test {
 protected:
  // Installs the shell in a folder with a space and non-ASCII letters in its name.
  InstalledShellTest();

  void install_node();
  // Puts `program` in the executable's place: a host with the shell's own entry and setup step
  // but a definition of its own.
  void install_program(const fs::path& program);
  fs::path executable() const { return app_ / "tessory-shell"; }
  void install_web_app(const fs::path& source = source_dir() / "examples" / "webapp");
  // Replaces the dialog helper by one that records each box (caption, text) and returns at once,
  // as if the user had pressed OK. With WEBAPP_PID_FILE written, it also records whether that
  // process was still running when the box came up. DIALOG_HOLD_SECONDS keeps each box "open"
  // that long after it is recorded.
  void record_dialogs();
  // Lets the user "nobody" use the home folder, for a shell started unprivileged.
  void hand_home_to_nobody();
  // Asks the window to close as its close button (or the window manager) would.
  void close_window();
  // Closes the window so and expects the shell to end normally: the next start is then not
  // taken for a second instance of this one.
  void close(Child& shell);

  struct StartOptions {
    std::map<std::string, std::string> extra_env;
    bool unprivileged = false;
  };
  std::unique_ptr<Child> start() { return start(StartOptions{}); }
  std::unique_ptr<Child> start(const StartOptions& options);

  fs::path home() const { return root_ / "home \xC3\xA9"; }
  fs::path data_dir() const { return home() / "data" / "com.brevimo.tessory"; }
  fs::path log_path() const { return home() / "state" / "Parvane" / "desktop-startup.log"; }
  std::string log() const { return read_text(log_path()); }
  std::string dialogs() const { return read_text(root_ / "dialogs"); }
  std::string shell_output() const { return read_text(root_ / "shell-output"); }

  // The report lines the web application wrote with `event`, once `count` of them have arrived.
  std::vector<Json> wait_for_reports(const std::string& event, std::size_t count,
                                     std::chrono::milliseconds timeout);
  // The first report line with `event`, once it has arrived.
  std::optional<Json> wait_for_report(const std::string& event, std::chrono::milliseconds timeout);

  TempDir root_;
  fs::path app_;
};

}  // namespace parvane::testing
