/*
 * Drives the bridge through its message channel, where a page posts a JSON text and the answer
 * comes back as a script evaluated in that page. The fixture's page host records those scripts
 * instead of running them, so the tests compare them literally. Callback 21 receives a success and
 * 22 an error, while a message whose callbacks cannot be relied on yields just a console error.
 * Large answers take a detour: the script tells the page to fetch them by a data id, and the tests
 * play the page's part by serving that fetch. The Responder tests cover the rule beneath it all,
 * one answer for each call.
 */
#include <gtest/gtest.h>

#include <array>

#include "bridge/bridge_message_parser.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge_fixture.hpp"

namespace parvane::bridge::testing {
namespace {

// Prefix of the expected scripts, which call runCallback on this global object of the page.
const std::string kBridge = "window." + std::string(names::kBridgeObject);

// Answers with whatever the page asked for in `answer`, as JSON or, for a text starting with
// "bytes:", as raw bytes.
void add_echo_command(Bridge& bridge) {
  bridge.commands().add_immediate("path", "normalize", [](const Invocation& call) -> Result<Reply> {
    // Works only for calls with a JSON payload: std::get throws if the payload arrived as raw
    // bytes.
    const Json& answer = std::get<Json>(call.payload).at("answer");
    // The prefix is 6 characters long, so "bytes:\x01\x02" yields the two bytes 1 and 2.
    if (answer.is_string() && answer.get<std::string>().starts_with("bytes:")) {
      return Reply(Bytes{answer.get<std::string>().substr(6)});
    }
    return Reply(answer);
  });
}

// Runs each answer twice, once as a Json value and once as already serialized text, and expects
// the page to see no difference on either transport. A handler may therefore return JsonText
// without the page having to know.
TEST(HandleBridgeMessage, AnAnswerWrittenAsTextReachesThePageAsItsValueWould) {
  // Serialized, this is 9004 bytes, enough to be delivered by fetch unless the page has reported
  // the custom protocol as blocked.
  const Json big = Json::array({std::string(9000, 'x')});
  for (const Json& answer : {Json("text"), Json(42), Json{{"a", 1}}, big}) {
    for (const bool blocked : {false, true}) {
      // What the page is sent, data ids aside: by evaluated script, then by the fetch if any.
      std::vector<std::string> seen[2];
      // Index 0 of seen collects the run with the value, index 1 the run with the text.
      for (const bool as_text : {false, true}) {
        // A new fixture for each run lets the same command be registered again with the other form
        // of answer.
        BridgeFixture fixture;
        fixture.bridge.commands().add_immediate(
            "path", "normalize", [&](const Invocation&) -> Result<Reply> {
              return as_text ? Reply(JsonText{json_text(answer)}) : Reply(answer);
            });
        Json members = BridgeFixture::message_members("plugin:path|normalize");
        members["options"]["customProtocolIpcBlocked"] = blocked;
        fixture.bridge.handle_bridge_message(BridgeFixture::message(members));
        std::vector<std::string>& pages = seen[as_text ? 1 : 0];
        for (std::string script : fixture.pages->take_scripts()) {
          // A script that mentions fetch carries only a data id, so the answer itself has to be
          // collected the way the page would do it, with the id in a request header.
          if (script.find("fetch") != std::string::npos) {
            const std::string data_id = BridgeFixture::channel_data_id(script);
            BridgeRequest fetch =
                BridgeFixture::request(std::string(names::kChannelFetchCommand), "null");
            fetch.headers.emplace_back(names::kChannelIdHeader, data_id);
            pages.push_back(fixture.serve(std::move(fetch)).body);
            // The id differs between runs and would make equal scripts compare as different.
            script.replace(script.find(data_id), data_id.size(), "ID");
          }
          pages.push_back(script);
        }
        // Over HTTP, the answer is the response's body.
        pages.push_back(
            fixture.serve(BridgeFixture::request("plugin%3Apath%7Cnormalize", "{}")).body);
      }
      EXPECT_EQ(seen[1], seen[0]) << answer << " " << blocked;
      // Guards against two empty lists comparing equal. A direct answer leaves two entries, its
      // script and the HTTP body; a fetched one leaves three.
      EXPECT_GE(seen[0].size(), 2u);
    }
  }
}

// Each text breaks one thing: the syntax, the outer type, a required member or a member's type.
// The reply is a console error even where both callback ids were readable, as with the bad
// options.
TEST(HandleBridgeMessage, MalformedMessagesOnlyLogToTheConsole) {
  const Json valid = BridgeFixture::message_members("plugin:app|version");
  // The last text is well-formed JSON whose number is too large for a double.
  std::vector<std::string> texts{"not json", "[1]", "{}", "[1e999]"};
  for (const char* member :
       {"cmd", "callback", "error", "payload", names::kInvokeKeyMember.data()}) {
    Json without = valid;
    without.erase(member);
    texts.push_back(without.dump());
  }
  // 4294967296 is 2^32, one more than an unsigned 32-bit callback id can hold.
  for (const auto& [member, value] : std::vector<std::pair<std::string, Json>>{
           {"cmd", 5}, {"callback", -1}, {"error", 4294967296}, {"options", "x"}}) {
    Json wrong = valid;
    wrong[member] = value;
    texts.push_back(wrong.dump());
  }
  for (const std::string& text : texts) {
    BridgeFixture fixture;
    // From the application origin, where the call is granted and so read to the end.
    fixture.bridge.handle_bridge_message(
        BridgeMessage{.text = text, .sender = BridgeFixture::message(Json::object()).sender});
    const std::vector<RecordingPageHost::Evaluation> evaluations = fixture.pages->take();
    // Exactly one evaluation: the failure is reported, and no callback runs beside it.
    ASSERT_EQ(evaluations.size(), 1u) << text;
    EXPECT_EQ(evaluations[0].webview_label, "main");
    EXPECT_TRUE(evaluations[0].script.starts_with("console.error(\"")) << evaluations[0].script;
  }
}

// The two messages have the same text and differ only in the sender's address, so the verdict
// cannot come from anything the page wrote into the message.
TEST(HandleBridgeMessage, TheOriginIsTheSendingDocumentsAddress) {
  BridgeFixture fixture;
  fixture.bridge.handle_bridge_message(
      BridgeFixture::message(BridgeFixture::message_members("plugin:app|version")));
  fixture.bridge.handle_bridge_message(
      BridgeFixture::message(BridgeFixture::message_members("plugin:app|version"), kServerOrigin));
  EXPECT_EQ(fixture.pages->take_scripts(),
            (std::vector<std::string>{
                kBridge + ".runCallback(21, \"1.0.0\")",
                kBridge + ".runCallback(22, \"Command plugin:app|version not allowed by ACL\")"}));
}

// Small answers are written into the runCallback script, and raw bytes become an ArrayBuffer. An
// answer of 9004 bytes is replaced by a fetch script, unless customProtocolIpcBlocked says that
// the page cannot fetch; then it is evaluated directly despite its size.
TEST(HandleBridgeMessage, RepliesByDirectEvaluationOrThroughAOneShotChannel) {
  const std::string big_text(9000, 'x');
  struct Case {
    Json answer;
    bool blocked;
    std::string script;  // empty: fetched, checked below
  };
  const std::vector<Case> cases{
      {"text", false, kBridge + ".runCallback(21, \"text\")"},
      {42, false, kBridge + ".runCallback(21, 42)"},
      {nullptr, false, kBridge + ".runCallback(21, null)"},
      {Json{{"a", 1}}, false, kBridge + ".runCallback(21, {\"a\":1})"},
      {Json{{"a", 1}}, true, kBridge + ".runCallback(21, {\"a\":1})"},
      {"bytes:\x01\x02", false, kBridge + ".runCallback(21, new Uint8Array([1,2]).buffer)"},
      {"bytes:\x01\x02", true, kBridge + ".runCallback(21, new Uint8Array([1,2]).buffer)"},
      {Json::array({big_text}), true,
       kBridge + ".runCallback(21, " + Json::array({big_text}).dump() + ")"},
      {Json::array({big_text}), false, ""},
  };
  for (const Case& c : cases) {
    BridgeFixture fixture;
    add_echo_command(fixture.bridge);
    Json members = BridgeFixture::message_members("plugin:path|normalize", {{"answer", c.answer}});
    members["options"]["customProtocolIpcBlocked"] = c.blocked;
    fixture.bridge.handle_bridge_message(BridgeFixture::message(members));
    const std::vector<std::string> scripts = fixture.pages->take_scripts();
    // One script per call, whichever way the answer travels.
    ASSERT_EQ(scripts.size(), 1u);
    if (!c.script.empty()) {
      EXPECT_EQ(scripts[0], c.script);
      continue;
    }
    const std::string data_id = BridgeFixture::channel_data_id(scripts[0]);
    // The whole script is compared with the generator's output, then the part that matters to the
    // caller is checked literally: the fetched response must end up in callback 21.
    EXPECT_EQ(scripts[0], fetch_channel_data_script(21, data_id, std::nullopt));
    EXPECT_NE(scripts[0].find(".then((response) => " + kBridge + ".runCallback(21, response))"),
              std::string::npos);
    // Plays the page's part: the id in the header is what selects the stored answer, and the body
    // carries nothing of use.
    BridgeRequest fetch = BridgeFixture::request(std::string(names::kChannelFetchCommand), "null");
    fetch.headers.emplace_back(names::kChannelIdHeader, data_id);
    const HttpResponse fetched = fixture.serve(std::move(fetch));
    EXPECT_EQ(fetched.header(names::kResponseStatusHeader), "ok");
    EXPECT_EQ(Json::parse(fetched.body), c.answer);
  }
}

// When fetch is blocked, the page can ask for stored data over the message channel instead. The
// answer must then come in the script itself, since another data id would only send the page round
// again. The call comes from the server's origin, which shows that this command needs no grant.
TEST(HandleBridgeMessage, TheChannelFetchItselfIsAnsweredDirectly) {
  BridgeFixture fixture;
  // The data is stored for the webview "main", the same one that the message below is sent from.
  const std::string id =
      fixture.bridge.services().channel_data->push({.webview_label = "main"}, Json{{"big", true}});
  Json members = BridgeFixture::message_members(names::kChannelFetchCommand, nullptr);
  members["options"]["headers"] = {{std::string(names::kChannelIdHeader), id}};
  fixture.bridge.handle_bridge_message(BridgeFixture::message(members, kServerOrigin));
  EXPECT_EQ(fixture.pages->take_scripts(),
            (std::vector<std::string>{kBridge + ".runCallback(21, {\"big\":true})"}));
}

// The four outcomes follow the order in which responders end. Moving one passes the duty to answer
// along, so the emptied "kept" adds nothing. Dropping one unanswered sends an error that names its
// command, and so does overwriting one: "plugin:a|d" is answered at the assignment, before
// "plugin:a|e" fails with its own text.
TEST(Responder, AnswersOnceAndAnswersWithAnErrorWhenDropped) {
  std::vector<CommandOutcome> outcomes;
  // Appends to outcomes by reference, so the vector must outlive the responders, whose destructors
  // may still call this.
  const auto sink = [&](CommandOutcome outcome) { outcomes.push_back(std::move(outcome)); };
  {
    Responder kept("plugin:a|b", sink);
    Responder moved = std::move(kept);
    std::move(moved).resolve(Json(1));
  }
  { Responder dropped("plugin:a|c", sink); }
  {
    Responder replaced("plugin:a|d", sink);
    replaced = Responder("plugin:a|e", sink);
    std::move(replaced).answer(Error("failed"));
  }
  // Four outcomes from five responders given a command or moved into: a second answer from any of
  // them would show up in this count.
  ASSERT_EQ(outcomes.size(), 4u);
  EXPECT_TRUE(outcomes[0].ok);
  EXPECT_EQ(outcomes[0].value, Reply(Json(1)));
  EXPECT_FALSE(outcomes[1].ok);
  EXPECT_EQ(outcomes[1].value, Reply(Json(unanswered_command_text("plugin:a|c"))));
  EXPECT_EQ(outcomes[2].value, Reply(Json(unanswered_command_text("plugin:a|d"))));
  EXPECT_FALSE(outcomes[3].ok);
  EXPECT_EQ(outcomes[3].value, Reply(Json("failed")));
}

// The handler takes the Invocation by value and lets it go at once. The request still gets an
// error response, so a forgotten answer cannot leave the page waiting.
TEST(Responder, AHandlerThatKeepsNoResponderStillAnswersThePage) {
  BridgeFixture fixture;
  fixture.bridge.commands().add("path", "normalize", [](Invocation) {});
  const HttpResponse response = fixture.serve(BridgeFixture::request("plugin%3Apath%7Cnormalize"));
  EXPECT_EQ(response.header(names::kResponseStatusHeader), "error");
  EXPECT_EQ(Json::parse(response.body), unanswered_command_text("plugin:path|normalize"));
}

// On the channel the command's name follows the key, and the callback ids follow the name:
// that is all a refusal needs, so nothing after them is parsed, not even whether it is JSON.
TEST(HandleBridgeMessage, ACallIsJudgedBeforeTheRestOfItIsParsed) {
  struct Case {
    std::string command;
    std::string_view url;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"plugin:app|version", kServerOrigin, "Command plugin:app|version not allowed by ACL"},
      {"plugin:process|exit", kServerOrigin, "Command plugin:process|exit not allowed by ACL"},
      {"greet", kAppOrigin, "Command greet not found"},
      {"plugin:app|nothing", kAppOrigin, "Command plugin:app|nothing not allowed by ACL"},
  };
  for (const Case& c : cases) {
    BridgeFixture fixture;
    // The members stand in the order the reader needs: key, command, then both callback ids.
    const std::string head = "{\"" + std::string(names::kInvokeKeyMember) + "\":\"" +
                             std::string(kTestKey) + "\",\"cmd\":" + Json(c.command).dump() +
                             ",\"callback\":21,\"error\":22";
    // Only the sender is wanted from this message; its text is replaced on the next line.
    BridgeMessage message = BridgeFixture::message(Json::object(), c.url);
    // A hundred thousand opening braces are no valid JSON. If anything tried to parse them, a
    // console error would appear in place of the refusal through callback 22.
    message.text = head + ",\"payload\":" + std::string(100'000, '{');
    fixture.bridge.handle_bridge_message(std::move(message));
    EXPECT_EQ(
        fixture.pages->take_scripts(),
        std::vector<std::string>{kBridge + ".runCallback(22, " + Json(c.refusal).dump() + ")"})
        << c.command;
  }
}

// The head is read member by member in a fixed order, so a member in the wrong place is an error
// although JSON itself gives order no meaning. These faults go to the console and not to callback
// 22, even where the ids could have been read.
TEST(HandleBridgeMessage, AHeadOutOfOrderOrWithABadNameIsRefusedWithItsText) {
  const std::string key_member = std::string(names::kInvokeKeyMember);
  const std::string key_first = "{\"" + key_member + "\":\"" + std::string(kTestKey) + "\"";
  const std::string ids = ",\"callback\":21,\"error\":22,\"payload\":{}}";
  // One byte over the limit, the smallest name that is refused for its length.
  const std::string long_name(kMaxMessageCommandBytes + 1, 'a');
  struct Case {
    std::string text;
    std::string error;
  };
  // The length limit applies before the end of the name is found: 50 million letters without a
  // closing quote are reported as too long, while a short unterminated name is reported as not
  // being a string. Callback ids must be plain JSON integers, so 01 and 21.5 fail as well as -1
  // and 2^32.
  const std::vector<Case> cases = {
      {key_first + "}", "missing member `cmd`"},
      {key_first + ",\"callback\":21,\"cmd\":\"plugin:app|version\",\"error\":22}",
       "member `cmd` must follow member `" + key_member + "`"},
      {key_first + ",\"cmd\":5" + ids, "member `cmd` must be a string"},
      {key_first + ",\"cmd\":null" + ids, "member `cmd` must be a string"},
      {key_first + ",\"cmd\":\"plugin:app|version", "member `cmd` must be a string"},
      {key_first + ",\"cmd\":\"bad \\q escape\"" + ids, "member `cmd` must be a string"},
      {key_first + ",\"cmd\":\"" + long_name + "\"" + ids,
       "member `cmd` is longer than " + std::to_string(kMaxMessageCommandBytes) + " bytes"},
      {key_first + ",\"cmd\":\"" + std::string(50'000'000, 'a'),
       "member `cmd` is longer than " + std::to_string(kMaxMessageCommandBytes) + " bytes"},
      {key_first + ",\"cmd\":\"plugin:app|version\",\"error\":22,\"callback\":21}",
       "member `callback` must follow member `cmd`"},
      {key_first + ",\"cmd\":\"plugin:app|version\",\"callback\":-1,\"error\":22}",
       "member `callback` must be an unsigned 32-bit integer"},
      {key_first + ",\"cmd\":\"plugin:app|version\",\"callback\":21,\"error\":4294967296}",
       "member `error` must be an unsigned 32-bit integer"},
      {key_first + ",\"cmd\":\"plugin:app|version\",\"callback\":01,\"error\":22}",
       "member `callback` must be an unsigned 32-bit integer"},
      {key_first + ",\"cmd\":\"plugin:app|version\",\"callback\":21.5,\"error\":22}",
       "member `callback` must be an unsigned 32-bit integer"},
  };
  for (const Case& c : cases) {
    BridgeFixture fixture;
    BridgeMessage message = BridgeFixture::message(Json::object());
    message.text = c.text;
    fixture.bridge.handle_bridge_message(std::move(message));
    // The failure output shows just the first 120 characters, because one of the texts is 50
    // million characters long.
    EXPECT_EQ(fixture.pages->take_scripts(),
              std::vector<std::string>{console_error_script("invalid bridge message: " + c.error)})
        << c.text.substr(0, 120);
  }
}

TEST(HandleBridgeMessage, AnEscapedCommandNameIsReadAsJson) {
  BridgeFixture fixture;
  BridgeMessage message = BridgeFixture::message(Json::object());
  message.text = "{\"" + std::string(names::kInvokeKeyMember) + "\":\"" + std::string(kTestKey) +
                 "\",\"cmd\":\"plugin:app\\u007cversion\",\"callback\":21,\"error\":22," +
                 "\"payload\":{},\"options\":{}}";
  fixture.bridge.handle_bridge_message(std::move(message));
  EXPECT_EQ(fixture.pages->take_scripts(),
            std::vector<std::string>{kBridge + ".runCallback(21, \"1.0.0\")"});
}

}  // namespace
}  // namespace parvane::bridge::testing
