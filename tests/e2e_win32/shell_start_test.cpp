// The real shell, the real Windows Node.js runtime and the sample web application under Wine: the
// start-up run from the first log line to the end that closing the window brings.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "e2e_win32/shell_fixture.hpp"

namespace parvane::testing {
namespace {

// The sample's first report: what its process was started with.
nlohmann::json listening_report(const fs::path& report_file) {
  for (const std::string& line : lines_of(read_text(report_file))) {
    nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    if (!event.is_discarded() && event.value("event", "") == "listening") {
      return event;
    }
  }
  return nullptr;
}

HANDLE open_server(const nlohmann::json& started) {
  if (!started.is_object()) {
    return nullptr;
  }
  return ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                       started["pid"].get<DWORD>());
}

// Waits until the process has ended; its exit code.
DWORD wait_for_end(HANDLE process) {
  ::WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  ::CloseHandle(process);
  return code;
}

std::string text(const fs::path& path) {
  return os::path_to_text(path);
}

TEST(ShellStart, RunsTheServerShowsItsWindowAndStopsTheServerWhenTheWindowCloses) {
  ShellUnderTest shell({});
  const fs::path app_data = app_data_dir();
  std::error_code ignored;
  fs::remove_all(app_data, ignored);
  // A variable whose name differs from HOSTNAME only in case: Windows treats them as one.
  shell.start({{"hostname", "not-the-loopback"}});

  const std::optional<ForeignWindow> window = shell.wait_for_window(L"ParvaneWindow", L"Parvane");
  ASSERT_TRUE(window.has_value()) << read_text(shell.startup_log());

  const fs::path dir = shell.install_dir();
  const std::vector<std::string> log = lines_of(read_text(shell.startup_log()));
  ASSERT_EQ(log.size(), 13u) << read_text(shell.startup_log());
  const nlohmann::json started = listening_report(shell.report_file());
  ASSERT_TRUE(started.is_object()) << read_text(shell.report_file());
  const std::string port = started["env"]["PORT"];
  const std::string next_root = text(dir / "resources" / "next");
  const std::string db_path = text(app_data / "parvane-desktop.db");
  EXPECT_EQ(log, (std::vector<std::string>{
                     "mode=production",
                     "resource_dir_raw=" + text(dir),
                     "resource_dir=" + text(dir),
                     "next_root_raw=" + next_root,
                     "next_root=" + next_root,
                     "next_server_js_exists=true",
                     // The data folder was removed above: no server has answered for it yet.
                     "port_reused=false",
                     "port_reuse_error=no port recorded yet",
                     "app_data_dir=" + text(app_data),
                     "db_path=" + db_path,
                     "node_exe_raw=" + text(dir / "resources" / "node.exe"),
                     "node_exe=" + text(dir / "resources" / "node.exe"),
                     "url=http://127.0.0.1:" + port,
                 }));
  EXPECT_EQ(next_root.find('/'), std::string::npos) << "a path in Windows form: " << next_root;

  // The window shows the address its web view will load.
  EXPECT_EQ(
      child_texts(window->handle),
      std::vector<std::wstring>{L"http://127.0.0.1:" + std::wstring(port.begin(), port.end())});

  const nlohmann::json& env = started["env"];
  const std::string key = read_text(app_data / "app-encryption.key");
  EXPECT_EQ(key.size(), 44u);
  EXPECT_EQ(env["APP_ENCRYPTION_KEY_LENGTH"], 44);
  EXPECT_EQ(env["NODE_ENV"], "production");
  EXPECT_EQ(env["HOSTNAME"], "127.0.0.1");
  EXPECT_EQ(std::to_string(std::stoi(port)), port);
  for (const char* family : {"PARVANE_", "TESSORY_"}) {
    SCOPED_TRACE(family);
    EXPECT_EQ(env[std::string(family) + "USER_DATA_DIR"], text(app_data));
    EXPECT_EQ(env[std::string(family) + "DB_PATH"], db_path);
    EXPECT_EQ(env[std::string(family) + "MIGRATIONS_DIR"], next_root + "\\migrations");
    EXPECT_EQ(env[std::string(family) + "SEED_DIR"], next_root + "\\seed");
  }
  int hostnames = 0;
  for (const std::string name : started["envNames"]) {
    hostnames += os::env_names_equal(name, "HOSTNAME") ? 1 : 0;
  }
  EXPECT_EQ(hostnames, 1) << started["envNames"].dump();
  EXPECT_EQ(started["cwd"], next_root);
  // The runtime reports its script resolved against the working folder it was given.
  EXPECT_EQ(started["argv"], nlohmann::json::array({next_root + "\\server.js"}));

  // Its diagnostics land in the server log of the data folder.
  EXPECT_NE(read_text(app_data / "next-server.log")
                .find("sample web application starting on 127.0.0.1:" + port),
            std::string::npos);

  HANDLE server = open_server(started);
  ASSERT_NE(server, nullptr);
  ::PostMessageW(window->handle, WM_CLOSE, 0, 0);
  EXPECT_EQ(shell.wait_for_exit(), 0u);
  EXPECT_EQ(wait_for_end(server), 1u);
}

}  // namespace
}  // namespace parvane::testing
