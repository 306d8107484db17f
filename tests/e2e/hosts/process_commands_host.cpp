// The process and updater plug-ins on the real framework and event loop, with no window: the
// setup step calls their commands through the bridge as page script would, and records each
// answer.
//
//   process_commands_host exit <code>      refused calls from the local server's pages, exit
//                                          without a code, then exit with <code>
//   process_commands_host restart <marker> [arguments...]
//                                          the first run (no <marker> file yet) restarts; the
//                                          run after it records its arguments and exits with 0
//
// Lines go to the file named by PARVANE_TEST_EVENTS.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appdef/app_definition.hpp"
#include "appdef/permission_set.hpp"
#include "appdef/platform_descriptor.hpp"
#include "bridge/bridge.hpp"
#include "bridge/plugins/process_plugin.hpp"
#include "bridge/role_names.hpp"
#include "framework/app_builder.hpp"
#include "update/updater_plugin.hpp"

namespace {

using parvane::Result;
using parvane::framework::App;
using parvane::framework::AppBuilder;
namespace bridge = parvane::bridge;
namespace names = parvane::bridge::names;

constexpr const char* kInvokeKey = "0123456789abcdefghij";
constexpr const char* kAppOrigin = "parvane://localhost";
constexpr const char* kServerOrigin = "http://127.0.0.1:4123";

void record(const std::string& line) {
  const char* path = std::getenv("PARVANE_TEST_EVENTS");
  if (path == nullptr) {
    return;
  }
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fputs((line + "\n").c_str(), file);
    std::fclose(file);
  }
}

// The one web view, "main", standing in for a page: the scripts evaluated in it are dropped, the
// answers to the calls are what the host records.
class HeadlessPages : public bridge::PageHost {
 public:
  void eval_in_page(std::string_view, std::string) override {}
  bool webview_exists(std::string_view label) const override { return label == "main"; }
};

// Sends `key` with `arguments` from a page of `origin` in window "main", as the transport would,
// and records "<key> <status> <body>" when the answer comes.
void call(App& app, const std::string& key, const std::string& arguments,
          const std::string& origin = kAppOrigin) {
  std::string path = key;
  path.replace(path.find(':'), 1, "%3A");
  path.replace(path.find('|'), 1, "%7C");
  app.state<bridge::Bridge>().serve_bridge_request(
      bridge::BridgeRequest{
          .method = "POST",
          .url = "ipc://localhost/" + path,
          .headers = {{"Content-Type", "application/json"},
                      {std::string(names::kCallbackHeader), "1"},
                      {std::string(names::kErrorHeader), "2"},
                      {std::string(names::kInvokeKeyHeader), kInvokeKey},
                      {"Origin", origin}},
          .body = arguments,
          .sender = {.window_label = "main", .webview_label = "main", .document_url = origin + "/"},
      },
      bridge::HttpResponder([key](bridge::HttpResponse response) {
        record(key + " " + std::string(response.header(names::kResponseStatusHeader).value_or("")) +
               " " + response.body);
      }));
}

int run(const std::vector<std::string>& args) {
  AppBuilder builder;
  // The transport of a window would connect its pages; here the setup step does.
  const auto connect = [](App& app) {
    app.state<bridge::Bridge>().connect_pages(std::make_shared<HeadlessPages>());
  };
  builder
      .manage<bridge::Bridge>(bridge::BridgeSettings{
          .permissions = parvane::appdef::shipped_permission_set(),
          .platform = parvane::appdef::this_platform(),
          .invoke_key = bridge::InvokeKey::from_text(kInvokeKey),
      })
      .plugin(parvane::bridge::make_process_plugin())
      .plugin(parvane::update::make_updater_plugin())
      .on_exit([](App&) { record("exit hooks ran"); });
  const std::string scenario = args.at(0);
  if (scenario == "exit") {
    builder.setup([connect, code = args.at(1)](App& app) -> Result<void> {
      connect(app);
      for (const char* key : {"plugin:process|exit", "plugin:process|restart",
                              "plugin:updater|check", "plugin:updater|download",
                              "plugin:updater|install", "plugin:updater|download_and_install"}) {
        call(app, key, R"({"code":5,"rid":1,"onEvent":"__CHANNEL__:1"})", kServerOrigin);
      }
      call(app, "plugin:process|exit", "{}");
      call(app, "plugin:process|exit", R"({"code":)" + code + "}");
      return {};
    });
  } else if (scenario == "restart") {
    builder.setup([connect, args](App& app) -> Result<void> {
      connect(app);
      if (::access(args.at(1).c_str(), F_OK) != 0) {
        std::fclose(std::fopen(args.at(1).c_str(), "w"));
        call(app, "plugin:process|restart", "{}");
        return {};
      }
      std::string seen = "relaunched with";
      for (auto arg = args.begin() + 1; arg != args.end(); ++arg) {
        seen += " [" + *arg + "]";
      }
      record(seen);
      call(app, "plugin:process|exit", R"({"code":0})");
      return {};
    });
  } else {
    std::fprintf(stderr, "unknown scenario %s\n", scenario.c_str());
    return 2;
  }
  parvane::appdef::run_app(
      std::move(builder),
      {
          .product_name = "Process commands host",
          .version = "1.0.0",
          .identifier = "com.example.process-commands-host",
          .plugin_settings = {{"updater",
                               {{"endpoints", {"https://127.0.0.1:9/latest.json"}},
                                {"pubkey", "not needed: nothing is downloaded"}}}},
      });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: process_commands_host exit <code> | restart <marker> ...\n");
    return 2;
  }
  try {
    return run({argv + 1, argv + argc});
  } catch (const parvane::PanicUnwind&) {
    return parvane::kFatalExitCode;
  }
}
