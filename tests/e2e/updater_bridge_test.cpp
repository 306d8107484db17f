// The updater's and the process plug-in's commands as a page of the application's own origin in
// window "main" calls them: through the page's invoke and the real transport, against a loopback
// feed and file server, with a package signed by the minisign tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/role_names.hpp"
#include "bridge_host_fixture.hpp"
#include "platform/windows_command_line.hpp"
#include "support/fake_installer.hpp"
#include "support/http_test_server.hpp"
#include "support/minisign_keys.hpp"
#include "support/zip_archive.hpp"
#include "update/update_platform.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
namespace fs = std::filesystem;

class UpdaterBridgeTest : public BridgeHostTest {
 protected:
  // Offers version 1.2.0 of `package` for this platform, signed with the test's key.
  void serve_update(const std::string& package) {
    const update::UpdatePlatform platform = update::current_update_platform();
    files_.answer("/package", {.body = package, .content_type = "application/octet-stream"});
    const Json feed = {{"version", "1.2.0"},
                       {"notes", "Fixes"},
                       {"pub_date", "2024-05-01T12:30:00Z"},
                       {"platforms",
                        {{platform.os + "-" + platform.arch,
                          {{"signature", keys_.sign(package)}, {"url", files_.url("/package")}}}}}};
    files_.answer("/feed", {.body = feed.dump()});
  }

  // Writes the page and runs it in window "main" of a host that has the updater plug-in.
  std::unique_ptr<Child> run_page(const std::string& body) {
    add_page(
        "page.html",
        "<script>\nconst channelPrefix = " + Json(bridge::names::kChannelArgumentPrefix).dump() +
            ", server = " + Json(server_.url("")).dump() + ";\n</script>\n" + body);
    const Json settings = {{"endpoints", {files_.url("/feed")}},
                           {"pubkey", keys_.pubkey_base64()},
                           {"dangerousInsecureTransportProtocol", true}};
    return start(
        {"main=parvane://localhost/page.html"},
        {{"PARVANE_TEST_UPDATER_SETTINGS", settings.dump()}, {"TMPDIR", home_.path().string()}});
  }

  HttpTestServer files_;
  MinisignKeys keys_{home_ / "keys"};
};

TEST_F(UpdaterBridgeTest, ChecksAndDownloadsAnswerThePageAndStreamTheirEventsInOrder) {
  const std::string package = "MZ a small installer";
  serve_update(package);
  auto host = run_page(R"js(<script>
    const check = (args) => settle(B.invoke('plugin:updater|check', args));
    const download = (rid, onMessage) => settle(B.invoke('plugin:updater|download',
        {rid, onEvent: channelPrefix + B.transformCallback(onMessage)}));
    (async () => {
      const first = await check();
      const second = await check({});
      const closed = await settle(B.invoke('plugin:resources|close', {rid: first.ok.rid}));
      const staleEvents = [];
      const stale = await download(first.ok.rid, (message) => staleEvents.push(message));
      const events = [];
      let ended;
      const end = new Promise((resolve) => { ended = resolve; });
      const downloaded = await download(second.ok.rid, (message) => {
        events.push(message);
        if (message.end) ended();
      });
      await end;
      report('updater', {first, firstMembers: Object.keys(first.ok), second, closed, stale,
                         staleEvents, downloaded, events});
    })();
  </script>)js");
  const Json seen = report("updater");
  ASSERT_TRUE(seen["first"].contains("ok")) << seen;
  const Json& first = seen["first"]["ok"];
  EXPECT_EQ(seen["firstMembers"],
            Json::array({"rid", "currentVersion", "version", "date", "body", "rawJson"}));
  EXPECT_EQ(first["currentVersion"], "1.0.0");
  EXPECT_EQ(first["version"], "1.2.0");
  EXPECT_EQ(first["date"], "2024-05-01T12:30:00Z");
  EXPECT_EQ(first["body"], "Fixes");
  ASSERT_TRUE(seen["second"].contains("ok")) << seen;
  EXPECT_NE(seen["second"]["ok"]["rid"], first["rid"]);
  EXPECT_EQ(seen["closed"], (Json{{"ok", nullptr}}));

  // The closed id names nothing: the download fails before it starts and sends nothing.
  EXPECT_EQ(seen["stale"],
            (Json{{"error", "The resource id " + first["rid"].dump() + " is invalid."}}));
  EXPECT_EQ(seen["staleEvents"], Json::array());

  ASSERT_TRUE(seen["downloaded"].contains("ok")) << seen;
  EXPECT_TRUE(seen["downloaded"]["ok"].is_number());
  const auto length = static_cast<int>(package.size());
  EXPECT_EQ(
      seen["events"],
      (Json::array({
          {{"message", {{"event", "Started"}, {"data", {{"contentLength", length}}}}},
           {"index", 0}},
          {{"message", {{"event", "Progress"}, {"data", {{"chunkLength", length}}}}}, {"index", 1}},
          {{"message", {{"event", "Finished"}}}, {"index", 2}},
          {{"end", true}, {"index", 3}},
      })));
  // Two checks and one download: the stale one asked for nothing.
  int package_requests = 0;
  for (const SeenRequest& request : files_.requests()) {
    package_requests += request.target == "/package" ? 1 : 0;
  }
  EXPECT_EQ(package_requests, 1);
}

TEST_F(UpdaterBridgeTest, InstallHandsTheVerifiedInstallerItsArgumentsAndEndsTheShellWith0) {
  const fs::path record = home_ / "installer-arguments.txt";
  serve_update(make_zip({{.name = "setup.exe", .content = argument_recording_installer(record)}}));
  auto host = run_page(R"js(<script>
    (async () => {
      const update = await B.invoke('plugin:updater|check');
      const bytesRid = await B.invoke('plugin:updater|download',
          {rid: update.rid, onEvent: channelPrefix + B.transformCallback(() => {})});
      await report('downloaded', bytesRid);
      report('install-answered', await settle(B.invoke('plugin:updater|install',
                                                       {updateRid: update.rid, bytesRid})));
    })();
  </script>)js");
  EXPECT_TRUE(report("downloaded").is_number());
  EXPECT_EQ(host->wait_for_exit(60s), 0)
      << server_.wait_for_post("/report/install-answered", 0s).value_or("") << output();
  ASSERT_TRUE(wait_until([&] { return fs::exists(record); }, 20s)) << output();
  // The installer's own flags, then the shell's arguments after its program, to start it again,
  // carried in one argument.
  const std::string recorded = read_text(record);
  const std::string flags = "/P\n/R\n/UPDATE\n/ARGS\n";
  ASSERT_TRUE(recorded.starts_with(flags) && recorded.ends_with("\n")) << recorded;
  EXPECT_EQ(os::decode_command_line_argument(std::string_view(recorded).substr(
                flags.size(), recorded.size() - flags.size() - 1)),
            (std::vector<std::string>{(home_ / "assets").string(),
                                      "main=parvane://localhost/page.html"}));
  EXPECT_FALSE(server_.wait_for_post("/report/install-answered", 1s));
}

// The installer may wait on the user (an elevation prompt): by the time it starts, the shell's
// windows are off the screen.
TEST_F(UpdaterBridgeTest, InstallTakesTheWindowsOffTheScreenBeforeTheInstallerStarts) {
  const fs::path record = home_ / "installer-arguments.txt";
  const fs::path seen = home_ / "windows-seen-by-installer.txt";
  const std::string visible_main = "xdotool search --onlyvisible --name '^Bridge main$'";
  serve_update(make_zip({{.name = "setup.exe",
                          .content = "#!/bin/sh\n" + visible_main + " > '" + seen.string() + "'\n" +
                                     argument_recording_installer(record).substr(
                                         std::string("#!/bin/sh\n").size())}}));
  auto host = run_page(R"js(<script>
    (async () => {
      const update = await B.invoke('plugin:updater|check');
      const bytesRid = await B.invoke('plugin:updater|download',
          {rid: update.rid, onEvent: channelPrefix + B.transformCallback(() => {})});
      await report('downloaded', bytesRid);
      // The test looks at the window first.
      while (!(await fetch(server + '/report/go')).ok) {
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      report('install-answered', await settle(B.invoke('plugin:updater|install',
                                                       {updateRid: update.rid, bytesRid})));
    })();
  </script>)js");
  EXPECT_TRUE(report("downloaded").is_number());
  // The same search the installer makes finds the window while the page runs.
  EXPECT_EQ(lines_of(run_command({"sh", "-c", visible_main}).output).size(), 1u);
  ASSERT_EQ(
      run_command({"curl", "-s", "-X", "POST", "-d", "1", server_.url("/report/go")}).exit_code, 0);
  EXPECT_EQ(host->wait_for_exit(60s), 0)
      << server_.wait_for_post("/report/install-answered", 0s).value_or("") << output();
  ASSERT_TRUE(wait_until([&] { return fs::exists(record); }, 20s)) << output();
  EXPECT_EQ(read_text(seen), "");
}

TEST_F(UpdaterBridgeTest, ExitNeedsACodeAndEndsTheShellWithIt) {
  auto host = run_page(R"js(<script>
    (async () => {
      await report('without-code', await settle(B.invoke('plugin:process|exit')));
      B.invoke('plugin:process|exit', {code: 3});
    })();
  </script>)js");
  EXPECT_EQ(report("without-code"), (Json{{"error", "command exit missing required key code"}}));
  EXPECT_EQ(host->wait_for_exit(60s), 3) << output();
}

TEST_F(UpdaterBridgeTest, RestartLeavesASuccessorWithTheSameArgumentsAndExitsWith0) {
  // The successor runs the same page; it knows itself by the report the first one left.
  auto host = run_page(R"js(<script>
    (async () => {
      const earlier = await fetch(server + '/report/restarting');
      if (earlier.ok) {
        await report('successor', {label: B.metadata.currentWindow.label,
                                   url: location.href});
        B.invoke('plugin:process|exit', {code: 0});
        return;
      }
      await report('restarting', true);
      report('restart-answered', await settle(B.invoke('plugin:process|restart')));
    })();
  </script>)js");
  EXPECT_EQ(report("restarting"), true);
  EXPECT_EQ(host->wait_for_exit(60s), 0) << output();
  // Same arguments: the same assets folder and the same window with the same page.
  EXPECT_EQ(report("successor"),
            (Json{{"label", "main"}, {"url", "parvane://localhost/page.html"}}));
  EXPECT_FALSE(server_.wait_for_post("/report/restart-answered", 1s));
  // The successor ends itself; the next test must not meet its window.
  EXPECT_TRUE(wait_until([] { return find_windows("Bridge main").empty(); }, 30s));
}

}  // namespace
}  // namespace parvane::testing
