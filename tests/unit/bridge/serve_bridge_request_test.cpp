/*
 * Drives the bridge's HTTP side, where the command is the path, the key, origin and callbacks are
 * headers, and the payload is the body. The tests fix the order of the checks: method and headers
 * come first, then the key and the permissions, and only then is the body read, measured and
 * parsed. Requests that cannot be understood get plain text with an error status, whereas a
 * refused or failed command gets status 200 with a header that says "error" and a JSON value.
 * Later tests put the message channel through the same limits and cover the limiter that keeps
 * refusals from flooding the log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "bridge/log_limiter.hpp"
#include "bridge/message_limits.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge_fixture.hpp"

namespace parvane::bridge::testing {
namespace {

using Edit = std::function<void(BridgeRequest&)>;

// Removes all headers that match the name under the bridge's own comparison, so a test does not
// depend on how the fixture spelled them.
void remove_header(BridgeRequest& request, std::string_view name) {
  std::erase_if(request.headers,
                [&](const auto& header) { return appdef::header_name_equals(header.first, name); });
}

// Removes before adding, so that the request ends up with a single header of this name and the
// lookup cannot find the old value.
void set_header(BridgeRequest& request, std::string_view name, std::string value) {
  remove_header(request, name);
  request.headers.emplace_back(name, std::move(value));
}

// Each case applies one edit to a request that is otherwise valid, so the text can be traced to
// that edit. The failures are plain text with status 500, and they carry the allow-origin header
// because a page on another origin could not read the text without it.
TEST(ServeBridgeRequest, MalformedRequestsGetTheirTextIn500s) {
  const std::string callback(names::kCallbackHeader);
  const std::string error(names::kErrorHeader);
  const std::string key(names::kInvokeKeyHeader);
  struct Case {
    Edit edit;
    std::string text;
  };
  // Control characters and non-ASCII bytes make a header "not a string", which is reported before
  // any attempt to read a number or a URL from it. Callback ids are limited to 32 bits: 4294967296
  // is one too many.
  const std::vector<Case> cases{
      {[](BridgeRequest& r) { set_header(r, "Content-Type", "json"); }, "unknown content type"},
      {[&](BridgeRequest& r) { remove_header(r, key); }, "missing " + key + " header"},
      {[&](BridgeRequest& r) { set_header(r, key, "bad\x01value"); },
       key + " header value must be a string"},
      {[](BridgeRequest& r) { remove_header(r, "Origin"); }, "missing Origin header"},
      {[](BridgeRequest& r) { set_header(r, "Origin", "\xFF"); },
       "Origin header value must be a string"},
      {[](BridgeRequest& r) { set_header(r, "Origin", "null"); },
       "Origin header is not a valid URL"},
      {[&](BridgeRequest& r) { remove_header(r, callback); }, "missing " + callback + " header"},
      {[&](BridgeRequest& r) { set_header(r, callback, "\x7f"); },
       callback + " header value must be a string"},
      {[&](BridgeRequest& r) { set_header(r, callback, "12a"); },
       callback + " header value must be a numeric string"},
      {[&](BridgeRequest& r) { set_header(r, callback, "4294967296"); },
       callback + " header value must be a numeric string"},
      {[&](BridgeRequest& r) { remove_header(r, error); }, "missing " + error + " header"},
      {[&](BridgeRequest& r) { set_header(r, error, "-1"); },
       error + " header value must be a numeric string"},
      {[](BridgeRequest& r) { set_header(r, "Content-Type", "text/plain"); },
       "content type text/plain is not implemented"},
      // Checks run in order: the content type fails before the missing Origin is noticed.
      {[](BridgeRequest& r) {
         set_header(r, "Content-Type", "/");
         remove_header(r, "Origin");
       },
       "unknown content type"},
  };
  // A new fixture for each case keeps one case's state out of the next.
  for (const Case& c : cases) {
    BridgeFixture fixture;
    BridgeRequest request = BridgeFixture::request("plugin%3Aapp%7Cversion");
    c.edit(request);
    const HttpResponse response = fixture.serve(std::move(request));
    EXPECT_EQ(response.status, 500) << c.text;
    EXPECT_EQ(response.body, c.text);
    EXPECT_EQ(response.header("Content-Type"), "text/plain");
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "*");
  }
}

// The command is granted, so the body really is read. Only a fragment of the message is compared,
// since the rest is the JSON reader's own wording. The second body is valid syntax with a number
// beyond the range of a double.
TEST(ServeBridgeRequest, UnreadableJsonAnswersWithTheReadersMessage) {
  const std::array<std::pair<std::string_view, std::string_view>, 2> cases{{
      {"{\"a\":", "parse error"},
      {"[1e999]", "number overflow"},
  }};
  for (const auto& [body, reason] : cases) {
    BridgeFixture fixture;
    const HttpResponse response =
        fixture.serve(BridgeFixture::request("plugin%3Aapp%7Cversion", std::string(body)));
    EXPECT_EQ(response.status, 500) << body;
    EXPECT_NE(response.body.find(reason), std::string::npos) << response.body;
  }
}

// A GET is turned away with 405, while OPTIONS gets an empty 200. Browsers send OPTIONS as a
// preflight before a cross-origin request with custom headers, and would withhold the real POST if
// it failed.
TEST(ServeBridgeRequest, MethodsOtherThanPostAreAnsweredWithoutRunningAnything) {
  BridgeFixture fixture;
  BridgeRequest get = BridgeFixture::request("plugin%3Aapp%7Cversion");
  get.method = "GET";
  const HttpResponse refused = fixture.serve(std::move(get));
  EXPECT_EQ(refused.status, 405);
  EXPECT_EQ(refused.body, "only POST and OPTIONS are allowed");
  EXPECT_EQ(refused.header("Content-Type"), "text/plain");

  BridgeRequest preflight = BridgeFixture::request("plugin%3Aapp%7Cversion");
  preflight.method = "OPTIONS";
  const HttpResponse allowed = fixture.serve(std::move(preflight));
  EXPECT_EQ(allowed.status, 200);
  EXPECT_EQ(allowed.body, "");
  EXPECT_EQ(allowed.header("Access-Control-Allow-Headers"), "*");
  EXPECT_EQ(allowed.header("Access-Control-Allow-Origin"), "*");
}

// No webview in the fixture has the label "closed". The answer is a plain 500 and not a JSON error
// value, because there is no caller left whose permissions could be judged.
TEST(ServeBridgeRequest, ARequestFromAGoneWebViewIsRefused) {
  BridgeFixture fixture;
  const HttpResponse response =
      fixture.serve(BridgeFixture::request("plugin%3Aapp%7Cversion", "{}", kAppOrigin, "closed"));
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body, "failed to acquire webview reference");
}

// Paths work with and without percent escapes, as the second case shows. A null answer is a
// success like the others and arrives as the JSON text null.
TEST(ServeBridgeRequest, AnswersTheAppQueriesToTheApplicationOriginInMain) {
  BridgeFixture fixture;
  const std::array<std::pair<std::string_view, Json>, 5> cases{{
      {"plugin%3Aapp%7Cversion", "1.0.0"},
      {"plugin:app|name", "Parvane"},
      {"plugin%3Aapp%7Cidentifier", "com.brevimo.tessory"},
      {"plugin%3Aapp%7Cbundle_type", nullptr},
      {"plugin%3Aapp%7Csupports_multiple_windows", true},
  }};
  for (const auto& [path, expected] : cases) {
    const HttpResponse response = fixture.serve(BridgeFixture::request(path));
    EXPECT_EQ(response.status, 200) << path;
    EXPECT_EQ(response.header(names::kResponseStatusHeader), "ok") << path;
    EXPECT_EQ(response.header("Content-Type"), "application/json");
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "*");
    // A page's script can read a custom response header across origins only if it is exposed by
    // name. Without this, the page could not tell "ok" from "error".
    EXPECT_EQ(response.header("Access-Control-Expose-Headers"), names::kResponseStatusHeader);
    EXPECT_EQ(Json::parse(response.body), expected) << path;
  }
  // Compared with framework_version() and not with a literal, so the test holds when the framework
  // is updated.
  const HttpResponse shell_version =
      fixture.serve(BridgeFixture::request("plugin%3Aapp%7Ctoolkit_version"));
  EXPECT_EQ(Json::parse(shell_version.body), framework_version());
}

// A refusal is an answer to the call and not a transport failure: the status is 200, the status
// header says "error" and the body is a JSON string. The first two cases change one thing each
// from the granted call, the origin and then the window. A granted command that has no handler is
// reported by its bare name, "new", without the plug-in.
TEST(ServeBridgeRequest, RefusalsReachThePageAsErrorValues) {
  struct Case {
    std::string_view path;
    std::string_view origin;
    std::string_view label;
    std::string_view text;
  };
  const std::array<Case, 7> cases{{
      {"plugin%3Aapp%7Cversion", kServerOrigin, "main",
       "Command plugin:app|version not allowed by ACL"},
      {"plugin%3Aapp%7Cversion", kAppOrigin, "second",
       "Command plugin:app|version not allowed by ACL"},
      {"plugin%3Awindow%7Cset_size", kAppOrigin, "main",
       "Command plugin:window|set_size not allowed by ACL"},
      {"greet", kAppOrigin, "main", "Command greet not found"},
      {"greet", kServerOrigin, "main", "Command greet not allowed by ACL"},
      // Granted, but no plug-in offers it in this build.
      {"plugin%3Aimage%7Cnew", kAppOrigin, "main", "Command new not found"},
      {"plugin%3Aupdater%7Ccheck", kServerOrigin, "main",
       "Command plugin:updater|check not allowed by ACL"},
  }};
  for (const Case& c : cases) {
    BridgeFixture fixture;
    const HttpResponse response =
        fixture.serve(BridgeFixture::request(c.path, "{}", c.origin, c.label));
    EXPECT_EQ(response.status, 200) << c.path;
    EXPECT_EQ(response.header(names::kResponseStatusHeader), "error") << c.path;
    EXPECT_EQ(response.header("Content-Type"), "application/json") << c.path;
    EXPECT_EQ(Json::parse(response.body), c.text) << c.path;
  }
}

// The permission check needs only the sender and the command's name: a call that it refuses,
// or that names no command, is answered without a byte of its body read. So is the channel
// fetch, which every page may make and which reads nothing but its header.
TEST(ServeBridgeRequest, ACallIsJudgedBeforeItsBodyIsRead) {
  struct Case {
    std::string_view path;
    std::string_view origin;
    std::string_view text;
  };
  // The last case passes the permission check from the server's origin and fails only for want of
  // its header, again without touching the body.
  const std::array<Case, 4> cases{{
      {"plugin%3Aapp%7Cversion", kServerOrigin, "Command plugin:app|version not allowed by ACL"},
      {"plugin%3Aprocess%7Cexit", kServerOrigin, "Command plugin:process|exit not allowed by ACL"},
      {"greet", kAppOrigin, "Command greet not found"},
      {"plugin%3A__channel__%7Cfetch", kServerOrigin, "missing channel id header"},
  }};
  for (const Case& c : cases) {
    BridgeFixture fixture;
    BridgeRequest request = BridgeFixture::request(c.path, "", c.origin);
    bool body_read = false;
    // Stands in for the body source and records whether it was asked. What it returns is not valid
    // JSON, so a read would also change the answer.
    request.read_body = [&](std::size_t) {
      body_read = true;
      return framework::BodyRead{.bytes = std::string(1000, '{'), .too_large = false};
    };
    const HttpResponse response = fixture.serve(std::move(request));
    EXPECT_FALSE(body_read) << c.path;
    EXPECT_EQ(response.header(names::kResponseStatusHeader), "error") << c.path;
    EXPECT_EQ(Json::parse(response.body), c.text) << c.path;
  }
}

// Walks the shipped set itself, so a newly granted command is covered without an edit here. A
// grant that opened a command to remote content would fail this test.
TEST(ServeBridgeRequest, EveryGrantedCommandIsRefusedToTheLocalServersPages) {
  BridgeFixture fixture;
  for (const auto& [key, grants] : appdef::shipped_permission_set().allowed) {
    const HttpResponse response = fixture.serve(BridgeFixture::request(key, "{}", kServerOrigin));
    EXPECT_EQ(Json::parse(response.body), "Command " + key + " not allowed by ACL");
  }
}

// The Content-Type decides the form: JSON is recognised whatever its case and parameters, while
// octet-stream and a missing type give raw bytes. An empty JSON body reaches the command as an
// empty object, so handlers can look up members without a special case for calls that have no
// arguments.
TEST(ServeBridgeRequest, BodiesReachTheCommandAsJsonOrRawBytes) {
  BridgeFixture fixture;
  std::vector<Reply> received;
  fixture.bridge.commands().add_immediate("path", "normalize",
                                          [&](const Invocation& call) -> Result<Reply> {
                                            received.push_back(call.payload);
                                            // Echoes the payload, which also shows that bytes
                                            // returned by a command leave as octet-stream,
                                            // unchanged.
                                            return call.payload;
                                          });
  fixture.serve(BridgeFixture::request("plugin%3Apath%7Cnormalize", ""));
  BridgeRequest raw =
      BridgeFixture::request("plugin%3Apath%7Cnormalize", std::string("\x00\xFF", 2));
  set_header(raw, "Content-Type", "application/octet-stream");
  const HttpResponse bytes_back = fixture.serve(std::move(raw));
  BridgeRequest with_charset = BridgeFixture::request("plugin%3Apath%7Cnormalize", "[1,2]");
  set_header(with_charset, "Content-Type", "Application/JSON; charset=utf-8");
  fixture.serve(std::move(with_charset));
  BridgeRequest untyped = BridgeFixture::request("plugin%3Apath%7Cnormalize", "xyz");
  remove_header(untyped, "Content-Type");
  fixture.serve(std::move(untyped));

  // Four calls were served; the order of the entries below is the order of the calls.
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0], Reply(Json::object()));
  EXPECT_EQ(received[1], Reply(Bytes{std::string("\x00\xFF", 2)}));
  EXPECT_EQ(received[2], Reply(Json::array({1, 2})));
  EXPECT_EQ(received[3], Reply(Bytes{"xyz"}));
  EXPECT_EQ(bytes_back.header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(bytes_back.body, std::string("\x00\xFF", 2));
}

// With a wrong key neither transport gives any sign to the caller: no response, no script, no
// command run. Only the log records it.
TEST(ServeBridgeRequest, AWrongInvokeKeyIsDroppedBeforeItsBodyIsReadOrParsed) {
  BridgeFixture fixture;
  bool ran = false;
  fixture.bridge.commands().add_immediate("path", "normalize",
                                          [&](const Invocation&) -> Result<Reply> {
                                            ran = true;
                                            return Reply(Json(nullptr));
                                          });
  const std::string wrong_key = "zyxwvutsrqponmlkjihg";
  BridgeRequest request = BridgeFixture::request("plugin%3Apath%7Cnormalize");
  // Replaces the valid key that the fixture puts into its requests.
  set_header(request, names::kInvokeKeyHeader, wrong_key);
  bool body_read = false;
  request.read_body = [&](std::size_t) {
    body_read = true;
    return framework::BodyRead{.bytes = std::string(16, '['), .too_large = false};
  };
  // The slot is used directly because the point is that no response arrives, which a helper that
  // returns a response could not express.
  ResponseSlot slot;
  fixture.bridge.serve_bridge_request(std::move(request), slot.responder());

  // On the channel the key must be the first member: a wrong one ends the reading there, so a
  // text that would not even parse is dropped the same way.
  const std::string message = "{\"" + std::string(names::kInvokeKeyMember) + "\":\"" + wrong_key +
                              "\"," + std::string(1000, '[');
  fixture.bridge.handle_bridge_message(
      BridgeMessage{.text = message, .sender = {.window_label = "main", .webview_label = "main"}});

  EXPECT_FALSE(slot.response);
  EXPECT_FALSE(body_read);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(fixture.pages->take().empty());
  // One line for each transport. The HTTP line can name the command because it is in the path; the
  // channel line cannot, since reading stopped at the key, before the command.
  ASSERT_EQ(fixture.error_lines.size(), 2u);
  EXPECT_EQ(fixture.error_lines[0],
            "dropped a bridge request with a wrong invoke key, for command "
            "\"plugin:path|normalize\"");
  EXPECT_EQ(fixture.error_lines[1], "dropped a bridge message with a wrong invoke key");
}

// The reader of the body reports failure in two ways: too_large leads to 413, and missing bytes
// without that flag to 500. The text for an oversized body names the limit plus one, since the
// real size is not known once reading has stopped.
TEST(ServeBridgeRequest, BodiesOverTheLimitAndDeepNestingAreRefusedBeforeParsing) {
  struct Case {
    std::string name;
    framework::BodyRead body;
    int status;
    std::string text;
  };
  // The nested body is also unterminated, so a parser would complain about its end. Getting the
  // depth text instead shows that depth is checked first.
  const std::vector<Case> cases = {
      {"over the limit",
       {.bytes = std::nullopt, .too_large = true},
       413,
       "bridge call of " + std::to_string(kMaxMessageBytes + 1) + " bytes exceeds the limit of " +
           std::to_string(kMaxMessageBytes) + " bytes"},
      {"unreadable",
       {.bytes = std::nullopt, .too_large = false},
       500,
       "the request body could not be read"},
      {"deeply nested",
       {.bytes = std::string(kMaxJsonDepth + 1, '['), .too_large = false},
       500,
       "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"},
  };
  for (const Case& c : cases) {
    BridgeFixture fixture;
    BridgeRequest request = BridgeFixture::request("plugin%3Aapp%7Cversion");
    // Starts at 0, so the comparison below also fails if the body is not asked for at all.
    std::size_t asked = 0;
    request.read_body = [&](std::size_t limit) {
      asked = limit;
      return c.body;
    };
    const HttpResponse response = fixture.serve(std::move(request));
    EXPECT_EQ(asked, kMaxMessageBytes) << c.name;
    EXPECT_EQ(response.status, c.status) << c.name;
    EXPECT_EQ(response.body, c.text) << c.name;
  }
}

// The reader's message may quote its input. With a million bad characters, an uncut quote would
// send the whole body back; the answer has to stay under 300 bytes.
TEST(ServeBridgeRequest, AParseErrorQuotesOnlyAShortExcerptOfTheInput) {
  BridgeFixture fixture;
  const HttpResponse response = fixture.serve(BridgeFixture::request(
      "plugin%3Aapp%7Cversion", "{\"a\": " + std::string(1'000'000, 'x') + "}"));
  EXPECT_EQ(response.status, 500);
  EXPECT_NE(response.body.find("parse error"), std::string::npos) << response.body;
  EXPECT_LT(response.body.size(), 300u);
}

TEST(HandleBridgeMessage, RefusesBeforeParsingWhatIsTooLargeOrDoesNotLeadWithTheKey) {
  BridgeFixture fixture;
  // The sender has no address here, which does not matter: both faults are found before the origin
  // is judged.
  const auto console_errors = [&](std::string text) {
    fixture.bridge.handle_bridge_message(BridgeMessage{
        .text = std::move(text), .sender = {.window_label = "main", .webview_label = "main"}});
    return fixture.pages->take_scripts();
  };
  const std::string key_first =
      "{\"" + std::string(names::kInvokeKeyMember) + "\":\"" + std::string(kTestKey) + "\",";
  // The padding alone reaches the limit, so the total is kMaxMessageBytes plus the key part plus
  // one for the brace, and the text must report that exact size.
  EXPECT_EQ(console_errors(key_first + std::string(kMaxMessageBytes, ' ') + "}"),
            std::vector<std::string>{
                console_error_script(too_large_text(kMaxMessageBytes + key_first.size() + 1))});
  Json key_last = BridgeFixture::message_members("plugin:app|version");
  // A copy, taken before the member is erased. Adding it again puts it behind the others, so the
  // text is valid JSON with the right key in the wrong place.
  const Json key = key_last[std::string(names::kInvokeKeyMember)];
  key_last.erase(std::string(names::kInvokeKeyMember));
  key_last[std::string(names::kInvokeKeyMember)] = key;
  EXPECT_EQ(console_errors(key_last.dump()),
            std::vector<std::string>{
                console_error_script("invalid bridge message: it must begin with the member `" +
                                     std::string(names::kInvokeKeyMember) + "`")});
  // Nesting is checked before a granted call's payload is parsed.
  BridgeMessage deep = BridgeFixture::message(Json::object());
  // One level deeper than allowed. This message needs a sender from the application origin,
  // because a refused call would be answered before its payload was looked at.
  deep.text = key_first + "\"cmd\":\"plugin:app|version\",\"callback\":21,\"error\":22," +
              "\"payload\":" + std::string(kMaxJsonDepth + 1, '[');
  fixture.bridge.handle_bridge_message(std::move(deep));
  EXPECT_EQ(fixture.pages->take_scripts(),
            std::vector<std::string>{console_error_script(
                "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels")});
}

// The message is the one that gets the version from the top frame; only the frame flag differs. A
// script would run in the top document, which did not ask, so the bridge writes a log line and
// evaluates nothing.
TEST(HandleBridgeMessage, AMessageFromASubFrameGetsNoAnswer) {
  BridgeFixture fixture;
  BridgeMessage message =
      BridgeFixture::message(BridgeFixture::message_members("plugin:app|version"));
  message.sender.top_frame = false;
  fixture.bridge.handle_bridge_message(std::move(message));
  EXPECT_TRUE(fixture.pages->take().empty());
  EXPECT_EQ(
      fixture.error_lines,
      std::vector<std::string>{"dropped a bridge message from a sub-frame in window \"main\""});
}

// The channel carries text, so raw bytes travel as Base64 in a member of their own that takes the
// place of payload. "AAH/" holds the three bytes 0, 1 and 255.
TEST(HandleBridgeMessage, RawBytesArriveAsBytesFromTheirBase64) {
  BridgeFixture fixture;
  std::optional<Reply> payload;
  fixture.bridge.commands().add_immediate("path", "normalize",
                                          [&](const Invocation& call) -> Result<Reply> {
                                            payload = call.payload;
                                            return Reply(Json(nullptr));
                                          });
  Json members = BridgeFixture::message_members("plugin:path|normalize");
  members.erase("payload");
  members[std::string(names::kRawPayloadMember)] = "AAH/";
  fixture.bridge.handle_bridge_message(BridgeFixture::message(members));
  ASSERT_TRUE(payload);
  EXPECT_EQ(*payload, Reply(Bytes{std::string("\x00\x01\xff", 3)}));
  // Reuses the same members with a value that is not Base64; this must fail as a malformed message
  // before the command runs.
  members[std::string(names::kRawPayloadMember)] = "not base64!";
  fixture.bridge.handle_bridge_message(BridgeFixture::message(members));
  const std::vector<std::string> scripts = fixture.pages->take_scripts();
  ASSERT_FALSE(scripts.empty());
  // The first message's reply comes before this one, so the console error is the last script.
  EXPECT_EQ(scripts.back(),
            console_error_script("invalid bridge message: member `" +
                                 std::string(names::kRawPayloadMember) + "` must be Base64"));
}

TEST(LogLimiter, LetsABurstOfEachKindThroughPerPeriodAndCountsWhatItLeftOut) {
  LogLimiter::Clock::time_point now{};
  // The limiter reads the time through this callback, so the test moves it by changing a variable
  // and needs no sleeping.
  LogLimiter limiter(2, std::chrono::seconds(1), [&] { return now; });
  std::vector<std::string> lines;
  const std::function<void(std::string_view)> output = [&](std::string_view line) {
    lines.emplace_back(line);
  };
  for (int i = 0; i < 5; ++i) {
    limiter.write(output, "line " + std::to_string(i));
  }
  limiter.write(output, "navigations", "navigation");
  // Exactly one period on, which is already enough to open a new budget.
  now += std::chrono::seconds(1);
  limiter.write(output, "later");
  EXPECT_EQ(lines, (std::vector<std::string>{"line 0", "line 1",
                                             "line 2 (similar lines left out for up to 1000 ms)",
                                             "navigation", "later (2 similar lines left out)"}));
}

// Every refusal line passes the bridge's one limiter, the backend's (navigations) too; each kind
// has its own budget there, so that a flood of refused calls cannot hide a refused navigation.
TEST(LogLimiter, EveryKindOfRefusalPassesTheBridgesLimiterOnABudgetOfItsOwn) {
  // A single fixture throughout, because the limiter belongs to the bridge and the flood must meet
  // the same one.
  BridgeFixture fixture;
  for (int i = 0; i < 1000; ++i) {
    // A thousand refused calls use up the budget of their kind before the first navigation is
    // logged.
    fixture.serve(BridgeFixture::request("plugin%3Aapp%7Cversion", "{}", kServerOrigin));
  }
  fixture.bridge.log_refusal("navigation", "refused a page's navigation into x");
  // The second flood shows that navigations are limited too, and are not simply exempt.
  for (int i = 0; i < 1000; ++i) {
    fixture.bridge.log_refusal("navigation", "refused a page's navigation into y");
  }
  // Ten a second of each kind: a few seconds' worth at most, however slow the machine.
  EXPECT_LT(fixture.error_lines.size(), 100u);
  EXPECT_EQ(fixture.error_lines.front(),
            "refused bridge command \"plugin:app|version\" from remote content in window \"main\"");
  // The line logged between the two floods must have survived; with one shared budget the refused
  // calls would have crowded it out.
  EXPECT_NE(std::find(fixture.error_lines.begin(), fixture.error_lines.end(),
                      "refused a page's navigation into x"),
            fixture.error_lines.end());
}

}  // namespace
}  // namespace parvane::bridge::testing
