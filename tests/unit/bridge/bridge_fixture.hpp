/*
 * Lets a test send commands to a bridge and read back what it would have run in a page. A command
 * goes in either as an HTTP-like request, whose answer is caught in a slot, or as a text message,
 * whose answer arrives as a script in the recording page host. The fixture connects the pages
 * before it registers the commands, and its helpers build input that carries the key the bridge
 * was set up with, so a test changes just the part it is about.
 */
#pragma once

// A real Bridge with the shipped permission set and built-in plug-ins, whose pages are a
// recording stand-in for the web engine: scripts are stored, not run.

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "appdef/permission_set.hpp"
#include "bridge/bridge.hpp"
#include "bridge/plugins/builtin_plugins.hpp"
#include "bridge/role_names.hpp"

namespace parvane::bridge::testing {

inline constexpr std::string_view kTestKey = "0123456789abcdefghij";
inline constexpr std::string_view kAppOrigin = "parvane://localhost";
// A page from this origin is refused plugin:app|version, yet may fetch queued channel data, which
// makes it the caller for the refusal tests.
inline constexpr std::string_view kServerOrigin = "http://127.0.0.1:4123";

class RecordingPageHost : public PageHost {
 public:
  struct Evaluation {
    std::string webview_label;
    std::string script;
  };

  void eval_in_page(std::string_view webview_label, std::string script) override {
    const std::lock_guard lock(mutex_);
    evaluations_.push_back({std::string(webview_label), std::move(script)});
  }
  bool webview_exists(std::string_view webview_label) const override {
    return webviews.contains(std::string(webview_label));
  }

  // Hands over the recorded scripts and leaves the list empty, so each call returns just what was
  // evaluated since the one before.
  std::vector<Evaluation> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(evaluations_, {});
  }
  std::vector<std::string> take_scripts() {
    std::vector<std::string> scripts;
    for (Evaluation& evaluation : take()) {
      scripts.push_back(std::move(evaluation.script));
    }
    return scripts;
  }

  std::set<std::string> webviews{"main", "second"};

 private:
  // Guards evaluations_ alone; webviews is read without it.
  std::mutex mutex_;
  std::vector<Evaluation> evaluations_;
};

// What a responder was given, if anything.
struct ResponseSlot {
  std::optional<HttpResponse> response;
  // The responder points back at this slot, so the slot must stay where it is until the responder
  // has answered or is gone.
  HttpResponder responder() {
    return HttpResponder([this](HttpResponse answer) { response = std::move(answer); });
  }
};

struct BridgeFixture {
  BridgeFixture() {
    bridge.connect_pages(pages);
    add_app_commands(bridge,
                     {.name = "Parvane", .version = "1.0.0", .identifier = "com.brevimo.tessory"});
    add_event_commands(bridge);
    add_resources_commands(bridge);
    add_channel_commands(bridge);
  }

  // A well-formed command request from `origin` in web view `label` of the window of the same
  // label.
  static BridgeRequest request(std::string_view key_path, std::string body = "{}",
                               std::string_view origin = kAppOrigin,
                               std::string_view label = "main") {
    // The callback ids here are 11 and 12, while messages use 21 and 22, so an expected script
    // shows which way the call came in.
    return BridgeRequest{
        .method = "POST",
        .url = "ipc://localhost/" + std::string(key_path),
        .headers = {{"Content-Type", "application/json"},
                    {std::string(names::kCallbackHeader), "11"},
                    {std::string(names::kErrorHeader), "12"},
                    {std::string(names::kInvokeKeyHeader), std::string(kTestKey)},
                    {"Origin", std::string(origin)}},
        .body = std::move(body),
        .sender = {.window_label = std::string(label), .webview_label = std::string(label)},
    };
  }

  // No origin is written into the text: the bridge takes it from document_url, here the given
  // address plus "/".
  static BridgeMessage message(const Json& members, std::string_view url = kAppOrigin,
                               std::string_view label = "main") {
    return BridgeMessage{.text = members.dump(),
                         .sender = {.window_label = std::string(label),
                                    .webview_label = std::string(label),
                                    .document_url = std::string(url) + "/"}};
  }

  // The data id that a channel-fetch script asks for.
  static std::string channel_data_id(std::string_view script) {
    // Finds the quoted header name with its colon and opening quote, and returns what stands
    // before the next quote. A script without the header gives an empty text.
    const std::string header = "\"" + std::string(names::kChannelIdHeader) + "\":\"";
    const std::size_t start = script.find(header);
    if (start == std::string_view::npos) {
      return {};
    }
    const std::size_t begin = start + header.size();
    return std::string(script.substr(begin, script.find('"', begin) - begin));
  }

  // The bridge reads the key, the command name and the two callback ids in this order and refuses
  // a message that changes it, so a new member belongs after them.
  static Json message_members(std::string_view command, Json payload = Json::object()) {
    return Json{{std::string(names::kInvokeKeyMember), kTestKey},
                {"cmd", command},
                {"callback", 21},
                {"error", 22},
                {"payload", std::move(payload)},
                {"options", Json::object()}};
  }

  // Works only for commands that answer before serve_bridge_request returns; with no answer by
  // then it throws, which fails the test.
  HttpResponse serve(BridgeRequest request) {
    ResponseSlot slot;
    bridge.serve_bridge_request(std::move(request), slot.responder());
    if (!slot.response) {
      throw std::runtime_error("the bridge did not answer");
    }
    return *slot.response;
  }

  std::shared_ptr<RecordingPageHost> pages = std::make_shared<RecordingPageHost>();
  std::vector<std::string> error_lines;
  // Declared last so that it is destroyed first: its error_output writes to error_lines, which
  // must still exist at that point. The captured this also means that a fixture must not be moved.
  Bridge bridge{BridgeSettings{
      .permissions = appdef::shipped_permission_set(),
      .platform = appdef::linux_platform(),
      .invoke_key = InvokeKey::from_text(std::string(kTestKey)),
      .error_output = [this](std::string_view line) { error_lines.emplace_back(line); },
  }};
};

}  // namespace parvane::bridge::testing
