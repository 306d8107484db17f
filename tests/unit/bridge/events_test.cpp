/*
 * Checks how events travel from an emitter to the page functions that listen for them. Listening
 * stores an id in the hub and evaluates a script that records the listener in the page; emitting
 * evaluates one script in each web view that has matching listeners, with their ids in it. The
 * tests go through the plug-in commands, the script texts, the rules for names, the matching of
 * targets and their JSON form. Recorded scripts are taken after each step, so that the next
 * comparison starts from an empty list.
 */
#include <gtest/gtest.h>

#include <array>

#include "bridge/event_hub.hpp"
#include "bridge_fixture.hpp"

namespace parvane::bridge::testing {
namespace {

using Kind = EventTarget::Kind;

TEST(Events, ListenEmitAndUnlistenThroughTheEventPlugin) {
  BridgeFixture fixture;
  const HttpResponse listened = fixture.serve(BridgeFixture::request(
      "plugin%3Aevent%7Clisten", R"({"event":"ready","target":{"kind":"Any"},"handler":31})"));
  ASSERT_EQ(listened.header(names::kResponseStatusHeader), "ok") << listened.body;
  // The reply to listen is the id that the later emit and unlisten calls must use; 31 is the
  // page's own callback id and appears only in the listen script.
  const ListenerId id = Json::parse(listened.body).get<ListenerId>();
  EXPECT_EQ(fixture.pages->take_scripts(),
            (std::vector<std::string>{listen_script("ready", id, {.kind = Kind::any}, 31)}));

  fixture.serve(
      BridgeFixture::request("plugin%3Aevent%7Cemit", R"({"event":"ready","payload":{"n":1}})"));
  // Nobody listens for "other", so this adds no script to the one expected below.
  fixture.serve(BridgeFixture::request("plugin%3Aevent%7Cemit", R"({"event":"other"})"));
  EXPECT_EQ(fixture.pages->take_scripts(),
            (std::vector<std::string>{emit_script("ready", Json{{"n", 1}}, {id})}));

  fixture.serve(BridgeFixture::request(
      "plugin%3Aevent%7Cunlisten", R"({"event":"ready","eventId":)" + std::to_string(id) + "}"));
  EXPECT_EQ(fixture.pages->take_scripts(),
            (std::vector<std::string>{unlisten_script("ready", id)}));
  fixture.serve(BridgeFixture::request("plugin%3Aevent%7Cemit", R"({"event":"ready"})"));
  EXPECT_TRUE(fixture.pages->take_scripts().empty());
}

TEST(Events, ScriptsWriteTheListenerStoreAndCallTheListenerFunction) {
  const std::string listen = listen_script("a:b", 4, {.kind = Kind::window, .label = "main"}, 9);
  EXPECT_NE(listen.find("window[name] = Object.create(null)"), std::string::npos);
  EXPECT_NE(listen.find("\"" + std::string(names::kListenersObject) + "\""), std::string::npos);
  EXPECT_NE(
      listen.find(
          R"(Object.defineProperty(store[event], 4, { value: { target: {"kind":"Window","label":"main"}, handlerId: 9 }, configurable: true }))"),
      std::string::npos);
  // The test for fn lets the script run without an exception in a page that has no listener
  // function.
  EXPECT_EQ(emit_script("a:b", Json{{"x", 1}}, {4, 5}),
            "(function () { const fn = window['" + std::string(names::kListenersFunction) +
                "']; fn && fn({event: 'a:b', payload: {\"x\":1}}, [4,5]) })()");
  // A name that could end the quoted string early stays inside it.
  EXPECT_NE(emit_script("it's\\\n", Json(nullptr), {1}).find(R"({event: 'it\'s\\\x0a', )"),
            std::string::npos);
  EXPECT_NE(unlisten_script("a:b", 4).find(".unregisterCallback(listener.handlerId)"),
            std::string::npos);
}

TEST(Events, NamesOutsideTheAllowedCharactersAreRefused) {
  BridgeFixture fixture;
  // The rule looks at characters only, so the empty name passes while the other four are refused.
  // The letter é is outside the permitted set although it is a letter.
  for (const char* name : {"has space", "quote'", "é", "semi;colon", ""}) {
    const Json args{{"event", name}, {"target", {{"kind", "Any"}}}, {"handler", 1}};
    const HttpResponse response =
        fixture.serve(BridgeFixture::request("plugin%3Aevent%7Clisten", args.dump()));
    EXPECT_EQ(response.header(names::kResponseStatusHeader),
              std::string_view(name).empty() ? "ok" : "error")
        << name;
    if (!std::string_view(name).empty()) {
      EXPECT_EQ(
          Json::parse(response.body),
          std::string("only alphanumeric, '-', '/', ':', '_' permitted for event names: ") + name);
    }
  }
  EXPECT_TRUE(validate_event_name("parvane://resize"));
  EXPECT_TRUE(validate_event_name("A-z_0/9:"));
}

// "Any" matches on either side, and so does "AnyLabel" when the labels are equal. A window and a
// web view of the same label are different targets, but a webview window also hears what is sent
// to the window. "App" does not hear what is sent to a window.
TEST(Events, EmitToReachesTheListenersItsTargetMatches) {
  struct Case {
    EventTarget listening;
    EventTarget sent_to;
    bool reaches;
  };
  const std::array<Case, 10> cases{{
      {{Kind::any}, {Kind::window, "main"}, true},
      {{Kind::window, "main"}, {Kind::any}, true},
      {{Kind::window, "main"}, {Kind::window, "main"}, true},
      {{Kind::window, "main"}, {Kind::window, "other"}, false},
      {{Kind::window, "main"}, {Kind::webview, "main"}, false},
      {{Kind::any_label, "main"}, {Kind::webview, "main"}, true},
      {{Kind::webview, "main"}, {Kind::any_label, "main"}, true},
      {{Kind::webview_window, "main"}, {Kind::window, "main"}, true},
      {{Kind::app}, {Kind::app}, true},
      {{Kind::app}, {Kind::window, "main"}, false},
  }};
  for (const Case& c : cases) {
    EXPECT_EQ(event_target_matches(c.listening, c.sent_to), c.reaches)
        << event_target_json(c.listening) << " <- " << event_target_json(c.sent_to);
  }

  auto pages = std::make_shared<RecordingPageHost>();
  EventHub hub(pages);
  const ListenerId in_main = *hub.listen("main", "tick", {Kind::window, "main"}, 1);
  const ListenerId in_second = *hub.listen("second", "tick", {Kind::window, "second"}, 2);
  const ListenerId anywhere = *hub.listen("second", "tick", {Kind::any}, 3);
  // Each listen call evaluated a script of its own; they are dropped here so that only the
  // deliveries are counted.
  pages->take();
  ASSERT_TRUE(hub.emit_event_to({Kind::window, "main"}, "tick", 1));
  const std::vector<RecordingPageHost::Evaluation> delivered = pages->take();
  // One script per web view. In "second" two listeners wait for "tick", but in_second asked for
  // window "second", so the script there names only anywhere.
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].webview_label, "main");
  EXPECT_EQ(delivered[0].script, emit_script("tick", 1, {in_main}));
  EXPECT_EQ(delivered[1].webview_label, "second");
  EXPECT_EQ(delivered[1].script, emit_script("tick", 1, {anywhere}));
  // If the two ids were equal, the comparison above could not tell which listener was called.
  EXPECT_NE(in_second, anywhere);
}

// Reading a target and writing it again must give the same JSON, so "Any" and "App" gain no label
// on the way. The other kinds need one: "Window" alone is refused, as is a bare string in place of
// an object.
TEST(Events, TargetsAreReadFromTheirJsonForm) {
  for (const Json& valid :
       {Json{{"kind", "Any"}}, Json{{"kind", "App"}}, Json{{"kind", "AnyLabel"}, {"label", "x"}},
        Json{{"kind", "Window"}, {"label", "x"}}, Json{{"kind", "Webview"}, {"label", "x"}},
        Json{{"kind", "WebviewWindow"}, {"label", "x"}}}) {
    Result<EventTarget> target = parse_event_target(valid);
    ASSERT_TRUE(target) << valid;
    EXPECT_EQ(event_target_json(*target), valid);
  }
  for (const Json& invalid :
       {Json("Any"), Json{{"kind", "Nobody"}}, Json{{"kind", "Window"}}, Json::object()}) {
    EXPECT_FALSE(parse_event_target(invalid)) << invalid;
  }
}

}  // namespace
}  // namespace parvane::bridge::testing
