// Stands in for an installed shell in the update cycle under Wine (tests/packaging). The Windows
// build has no web view yet, so no page can ask for an update; this program asks instead, with
// the very requests the transport script of an application-origin page in window "main" sends:
// check, download with a channel, install. Everything else is the shell's own code, built in the
// same configuration as the release it replaces: the definition with its version, feed and key,
// the bridge with its permission set, the updater, and the hand-off that ends this process.
//
// It prints what each command answered. It exits with 3 when no update is offered and with 4
// when a command fails; a successful install is never answered: the application ends, starts
// the installer and exits with 0.

#include <cctype>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "appdef/build_app_definition.hpp"
#include "appdef/platform_descriptor.hpp"
#include "bridge/bridge.hpp"
#include "bridge/role_names.hpp"
#include "shell/entry.hpp"

namespace {

using namespace std::chrono_literals;
using parvane::Result;
using Json = nlohmann::json;
namespace appdef = parvane::appdef;
namespace names = parvane::bridge::names;
namespace framework = parvane::framework;

// A command that gets no answer in this time has hung: the cycle fails rather than waits.
constexpr auto kAnswerTimeout = 300s;

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// The command's name as the transport puts it in the path (encodeURIComponent).
std::string encode_component(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 ||
        std::string_view("-_.!~*'()").find(c) != std::string_view::npos) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

struct Answer {
  bool ok = false;  // what the response-status header says; errors are answered with 200 too
  Json body;
};

// Sends `command` with `args` as the page in window "main" would, and lets the event loop run
// until the answer comes (the updater finishes its work on the main thread), or until the
// application ends, as an install that goes ahead ends it.
std::optional<Answer> invoke(framework::App& app, std::string_view command, const Json& args) {
  const appdef::PlatformDescriptor& descriptor = appdef::this_platform();
  const auto& bridge = app.state<parvane::bridge::Bridge>();
  auto promise = std::make_shared<std::promise<framework::HttpResponse>>();
  std::future<framework::HttpResponse> answer = promise->get_future();
  framework::WebRequest request{
      .method = "POST",
      .url = descriptor.custom_scheme_base(appdef::kCommandScheme) + encode_component(command),
      .headers = {{"Content-Type", "application/json"},
                  {std::string(names::kCallbackHeader), "1"},
                  {std::string(names::kErrorHeader), "2"},
                  {std::string(names::kInvokeKeyHeader), bridge.invoke_key().text()},
                  {"Origin", descriptor.app_origin()}},
      .body = args.dump(),
      .sender = {.window_label = "main", .webview_label = "main", .document = 1},
  };
  app.web_content().schemes.at(std::string(appdef::kCommandScheme))(
      std::move(request), framework::WebResponder([promise](framework::HttpResponse response) {
        promise->set_value(std::move(response));
      }));
  promise.reset();
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
  while (answer.wait_for(0s) != std::future_status::ready) {
    if (app.ending()) {
      say(std::string(command) + ": the application is ending");
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      say(std::string(command) + ": no answer");
      return std::nullopt;
    }
    app.pump_events_for(50ms);
  }
  try {
    framework::HttpResponse response = answer.get();
    return Answer{.ok = response.header(names::kResponseStatusHeader) == "ok",
                  .body = Json::parse(response.body, nullptr, false)};
  } catch (const std::future_error&) {
    say(std::string(command) + ": the request ended unanswered");
    return std::nullopt;
  }
}

// The answer of a command that must succeed; nullopt (after saying why) otherwise.
std::optional<Json> succeeded(framework::App& app, std::string_view command, const Json& args) {
  std::optional<Answer> answer = invoke(app, command, args);
  if (!answer) {
    return std::nullopt;
  }
  say(std::string(command) + (answer->ok ? ": " : " failed: ") + answer->body.dump());
  if (!answer->ok) {
    return std::nullopt;
  }
  return std::move(answer->body);
}

int run_update(framework::App& app) {
  const std::optional<Json> update = succeeded(app, "plugin:updater|check", Json::object());
  if (!update) {
    return 4;
  }
  if (update->is_null()) {
    return 3;
  }
  const std::optional<Json> bytes = succeeded(
      app, "plugin:updater|download",
      {{"rid", (*update)["rid"]}, {"onEvent", std::string(names::kChannelArgumentPrefix) + "3"}});
  if (!bytes) {
    return 4;
  }
  // Answered only when the installer could not be readied; otherwise the application ends
  // with the hand-off, whatever this step returns.
  (void)succeeded(app, "plugin:updater|install",
                  {{"updateRid", (*update)["rid"]}, {"bytesRid", *bytes}});
  return 4;
}

Result<void> trigger_update(framework::App& app) {
  // The page's window: the bridge answers only web views that exist.
  const Result<framework::Window*> window = app.create_window(
      {.label = "main", .url = appdef::this_platform().app_origin() + "/", .title = "Parvane"});
  if (!window) {
    say("the window could not be made: " + window.error().message());
    app.exit(4);
    return {};
  }
  app.exit(run_update(app));
  return {};
}

}  // namespace

int main() {
  parvane::shell::run_shell({
      .build_definition = parvane::appdef::build_app_definition,
      .setup = trigger_update,
  });
}
