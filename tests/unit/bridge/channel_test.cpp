/*
 * Follows channel messages from a command handler to the page. A small message is written straight
 * into a script, while a large one is queued and the script only carries an id with which the page
 * fetches it. The tests cover both routes, the index that gives the page the order of the
 * messages, who may take queued data, how a channel argument is parsed, and what is released when
 * a web view goes away.
 */
#include <gtest/gtest.h>

#include <array>

#include "bridge/arguments.hpp"
#include "bridge_fixture.hpp"

namespace parvane::bridge::testing {
namespace {

const std::string kBridge = "window." + std::string(names::kBridgeObject);

TEST(Channel, SmallMessagesAreInlinedAndLargeOnesFetchedInIndexOrder) {
  BridgeFixture fixture;
  // The fixture registers no path plug-in, but the shipped permissions grant this name to the
  // application origin, so the test can put its own handler behind it.
  fixture.bridge.commands().add_immediate(
      "path", "normalize", [](const Invocation& call) -> Result<Reply> {
        PARVANE_TRY_ASSIGN(Channel channel, channel_argument(call, "onEvent"));
        channel.send(Json(std::string(98, 'a')));    // 100 bytes of JSON
        // The 8998 letters and two quotes make 9000 bytes of JSON, which is over the limit for
        // inlining.
        channel.send(Json(std::string(8998, 'b')));  // 9000
        channel.send(Json(std::string(98, 'c')));
        return Reply(Json(nullptr));
      });
  const HttpResponse response = fixture.serve(
      BridgeFixture::request("plugin%3Apath%7Cnormalize", R"({"onEvent":"__CHANNEL__:7"})"));
  ASSERT_EQ(response.header(names::kResponseStatusHeader), "ok");

  const std::vector<std::string> scripts = fixture.pages->take_scripts();
  // Three messages and the end notice, which is sent when the handler's channel goes out of scope.
  // The reply to the command is not among them, because it travels in the HTTP response.
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_EQ(scripts[0],
            kBridge + ".runCallback(7, { message: \"" + std::string(98, 'a') + "\", index: 0 })");
  const std::string data_id = BridgeFixture::channel_data_id(scripts[1]);
  EXPECT_EQ(data_id.size(), 32u);
  EXPECT_EQ(scripts[1], fetch_channel_data_script(7, data_id, 1));
  EXPECT_NE(scripts[1].find("runCallback(7, { message: response, index: 1 })"), std::string::npos);
  EXPECT_EQ(scripts[2],
            kBridge + ".runCallback(7, { message: \"" + std::string(98, 'c') + "\", index: 2 })");
  EXPECT_EQ(scripts[3], kBridge + ".runCallback(7, { end: true, index: 3 })");

  BridgeRequest fetch =
      BridgeFixture::request(std::string(names::kChannelFetchCommand), "null", kServerOrigin);
  fetch.headers.emplace_back(names::kChannelIdHeader, data_id);
  // Passed as a copy, so the same request can be sent a second time below.
  const HttpResponse fetched = fixture.serve(fetch);
  EXPECT_EQ(fetched.header(names::kResponseStatusHeader), "ok");
  EXPECT_EQ(Json::parse(fetched.body), std::string(8998, 'b'));
  // Taken out of the queue by the first fetch.
  const HttpResponse again = fixture.serve(fetch);
  EXPECT_EQ(Json::parse(again.body), "data not found");
}

// The limit for bytes is exact: 1023 are written out as numbers in the script, 1024 go to the
// queue.
TEST(Channel, BytesAreInlinedBelow1024) {
  BridgeFixture fixture;
  const std::string small(1023, '\x05');
  const std::string large(1024, '\x06');
  {
    // The invocation is a temporary that ends with this statement, and the channel goes on working
    // without it. Its responder is dropped unanswered, which calls the empty function given here.
    Channel channel = Invocation{.sender = {.webview_label = "main"},
                                 .responder = Responder("x", [](CommandOutcome) {}),
                                 .services = &fixture.bridge.services()}
                          .open_channel(3);
    channel.send(Bytes{small});
    channel.send(Bytes{large});
  }
  const std::vector<std::string> scripts = fixture.pages->take_scripts();
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_TRUE(scripts[0].starts_with(kBridge + ".runCallback(3, { message: new Uint8Array([5,5,"));
  EXPECT_TRUE(scripts[0].ends_with("]).buffer, index: 0 })"));
  const std::string data_id = BridgeFixture::channel_data_id(scripts[1]);
  EXPECT_EQ(scripts[1], fetch_channel_data_script(3, data_id, 1));
  // Read from the queue directly, with the same sender as above, to show that the bytes are stored
  // unchanged and not as JSON.
  Result<Reply> queued =
      fixture.bridge.services().channel_data->take({.webview_label = "main"}, data_id);
  ASSERT_TRUE(queued);
  EXPECT_EQ(*queued, Reply(Bytes{large}));
}

// Queued data belongs to one web view and one document in it, and both must match. A refused fetch
// does not use the entry up: id is still there after the attempts from "main" and from document 5,
// and goes only when document 4 of "second" takes it.
TEST(ChannelFetch, RefusesMissingUnknownAndForeignData) {
  BridgeFixture fixture;
  const std::string id = fixture.bridge.services().channel_data->push(
      {.webview_label = "second", .document = 4}, Json("for second"));
  const std::string other = fixture.bridge.services().channel_data->push(
      {.webview_label = "second", .document = 4}, Json("another"));
  EXPECT_NE(id, other);
  // Without a header value the header is left out altogether, which has its own error text.
  const auto fetch = [&](std::optional<std::string> header, std::string_view label,
                         std::uint64_t document) {
    BridgeRequest request =
        BridgeFixture::request(std::string(names::kChannelFetchCommand), "null", kAppOrigin, label);
    request.sender.document = document;
    if (header) {
      request.headers.emplace_back(names::kChannelIdHeader, *header);
    }
    return Json::parse(fixture.serve(std::move(request)).body);
  };
  EXPECT_EQ(fetch(std::nullopt, "main", 4), "missing channel id header");
  EXPECT_EQ(fetch("x", "main", 4), "data not found");
  EXPECT_EQ(fetch(id, "main", 4), "data not found");
  // The next document in the same web view gets nothing of what the last one was sent.
  EXPECT_EQ(fetch(id, "second", 5), "data not found");
  EXPECT_EQ(fetch(id, "second", 4), "for second");
  EXPECT_EQ(fetch(id, "second", 4), "data not found");
}

// Ids are unsigned 32-bit numbers. 4294967295 is the largest one, and 4294967296 is refused
// instead of wrapping round to 0. Nothing may follow the digits, and there must be at least one.
TEST(Channel, ArgumentsMustNameACallback) {
  const std::array<std::pair<Json, std::optional<CallbackId>>, 7> cases{{
      {"__CHANNEL__:0", 0},
      {"__CHANNEL__:4294967295", 4294967295u},
      {"__CHANNEL__:4294967296", std::nullopt},
      {"__CHANNEL__:", std::nullopt},
      {"__CHANNEL__:1x", std::nullopt},
      {"CHANNEL:1", std::nullopt},
      {17, std::nullopt},
  }};
  for (const auto& [value, id] : cases) {
    Result<CallbackId> parsed = parse_channel_argument(value);
    if (id) {
      ASSERT_TRUE(parsed) << value;
      EXPECT_EQ(*parsed, *id);
    } else {
      ASSERT_FALSE(parsed) << value;
      // The error shows a string without its quotes and any other value as JSON, so 17 appears as
      // `17`.
      const std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
      EXPECT_EQ(parsed.error().message(),
                "invalid channel value `" + shown +
                    "`, expected a string in the `__CHANNEL__:ID` format");
    }
  }
}

// Both web views have queued data, but just the entry of "second" is left afterwards. The resource
// table of "main" can still be asked for and is then empty.
TEST(WebViewDestroyed, ReleasesQueuedDataListenersAndResources) {
  BridgeFixture fixture;
  BridgeServices& services = fixture.bridge.services();
  services.channel_data->push({.webview_label = "main"}, Json(1));
  services.channel_data->push({.webview_label = "second"}, Json(2));
  ASSERT_TRUE(services.events.listen("main", "ready", {}, 1));
  ASSERT_TRUE(services.resources.of("main")->add(std::make_shared<int>(5)));
  fixture.bridge.webview_destroyed("main");
  EXPECT_EQ(services.channel_data->size(), 1u);
  EXPECT_EQ(services.events.listener_count(), 0u);
  EXPECT_EQ(services.resources.of("main")->size(), 0u);
}

}  // namespace
}  // namespace parvane::bridge::testing
