// The bridge in real web views under Xvfb, through bridge_host: what page script sees of
// invoke, its transports, channels and events, and what the shell refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/message_limits.hpp"
#include "bridge/role_names.hpp"
#include "bridge/script_sources.hpp"
#include "bridge_host_fixture.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::json;
namespace names = bridge::names;

// One page serves both windows and puts its window's label in the report name, so the two reports
// differ only by where the calls were made. settle() turns a refusal into a value, so one refused
// command cannot reject the Promise.all, and the results keep the order of `commands` in whatever
// order the answers arrive.
TEST_F(BridgeHostTest, LocalContentIsGrantedOnlyInMainAndOnlyTheCommandsOfTheSet) {
  add_page("calls.html", R"js(<script>
    const commands = ['plugin:app|version', 'plugin:app|name', 'plugin:app|identifier',
                      'version', 'plugin:window|set_size'];
    Promise.all(commands.map((command) => settle(B.invoke(command))))
      .then((results) => report('calls-' + B.metadata.currentWindow.label, results));
  </script>)js");
  // The second URL leaves out `.html` and still has to load calls.html. Otherwise nothing would
  // post `calls-other`, and its report() would time out.
  auto host = start({"main=parvane://localhost/calls.html", "other=parvane://localhost/calls"});
  EXPECT_EQ(report("calls-main"), Json::parse(R"([
    {"ok": "1.0.0"}, {"ok": "Parvane"}, {"ok": "com.brevimo.tessory"},
    {"error": "Command version not found"},
    {"error": "Command plugin:window|set_size not allowed by ACL"}])"));
  // The bare name `version` gets the same answer in both windows, since it is not found at all.
  // The three commands that main may call are refused here by the ACL, in the same words as
  // set_size, which is refused in both.
  EXPECT_EQ(report("calls-other"), Json::parse(R"([
    {"error": "Command plugin:app|version not allowed by ACL"},
    {"error": "Command plugin:app|name not allowed by ACL"},
    {"error": "Command plugin:app|identifier not allowed by ACL"},
    {"error": "Command version not found"},
    {"error": "Command plugin:window|set_size not allowed by ACL"}])"));
}

// The cases built by post() start from one good request. Object.assign copies `good` into a fresh
// object, so a change does not carry over to the next case, and a null value removes its header:
// `{[keyHeader]: null}` sends the content type and both callback ids but no key. A fetch that
// fails is recorded as a string, so a bare network failure still gets its entry and does not
// reject the whole report.
TEST_F(BridgeHostTest, EveryMalformedRequestIsAnsweredWithItsText) {
  add_page("malformed.html", "<script>\nconst key = " + js_string(kInvokeKey) +
                                 ", keyHeader = " + js_string(names::kInvokeKeyHeader) +
                                 ", callbackHeader = " + js_string(names::kCallbackHeader) +
                                 ", errorHeader = " + js_string(names::kErrorHeader) + ";\n" +
                                 R"js(
    const url = 'ipc://localhost/plugin%3Aapp%7Cversion';
    const good = {'Content-Type': 'application/json', [keyHeader]: key,
                  [callbackHeader]: '1', [errorHeader]: '2'};
    function post(changes, body = '{}') {
      const headers = Object.assign({}, good, changes);
      for (const [name, value] of Object.entries(headers)) {
        if (value === null) delete headers[name];
      }
      return fetch(url, {method: 'POST', headers, body});
    }
    const cases = {
      get: fetch(url),
      options: fetch(url, {method: 'OPTIONS'}),
      unparsableContentType: post({'Content-Type': 'no type'}),
      missingKey: post({[keyHeader]: null}),
      missingCallback: post({[callbackHeader]: null}),
      nonNumericCallback: post({[callbackHeader]: 'one'}),
      missingError: post({[errorHeader]: null}),
      nonNumericError: post({[errorHeader]: '2x'}),
      otherContentType: post({'Content-Type': 'text/plain'}, 'x'),
      badJson: post({}, '{"a": '),
      longToken: post({}, '{"a": ' + 'x'.repeat(100000) + '}'),
      wrongKey: post({[keyHeader]: 'not the key'}),
    };
    Promise.all(Object.entries(cases).map(([name, answer]) => answer.then(
        (response) => response.text().then((body) => [name,
          {status: response.status, type: response.headers.get('Content-Type'), body}]),
        (failure) => [name, String(failure)])))
      .then((answers) => report('malformed', Object.fromEntries(answers)));
    // The one malformed request the page's own invoke can make: a lone surrogate is written as
    // an escape that no JSON reader accepts. Its text reaches the error callback.
    settle(B.invoke('plugin:app|version', {text: '\ud800'}))
      .then((answer) => report('malformed-invoke', answer));
  </script>)js");
  auto host = start({"main=parvane://localhost/malformed.html"});
  const Json answers = report("malformed");
  const auto text = [](int status, const std::string& body) {
    return Json{{"status", status}, {"type", "text/plain"}, {"body", body}};
  };
  EXPECT_EQ(answers["get"], text(405, "only POST and OPTIONS are allowed"));
  // This request carries none of the headers that a POST needs. The null type is what
  // headers.get() returns when a response has no Content-Type.
  EXPECT_EQ(answers["options"], (Json{{"status", 200}, {"type", nullptr}, {"body", ""}}));
  EXPECT_EQ(answers["unparsableContentType"], text(500, "unknown content type"));
  EXPECT_EQ(answers["missingKey"], text(500, "missing Parvane-Invoke-Key header"));
  EXPECT_EQ(answers["missingCallback"], text(500, "missing Parvane-Callback header"));
  EXPECT_EQ(answers["nonNumericCallback"],
            text(500, "Parvane-Callback header value must be a numeric string"));
  EXPECT_EQ(answers["missingError"], text(500, "missing Parvane-Error header"));
  // The value sent was `2x`. A parser that stopped at the first non-digit would read 2 and accept
  // it, so this case checks that the whole value is numeric, which `one` above does not.
  EXPECT_EQ(answers["nonNumericError"],
            text(500, "Parvane-Error header value must be a numeric string"));
  EXPECT_EQ(answers["otherContentType"], text(500, "content type text/plain is not implemented"));
  // A failed fetch would have left a string here, and indexing a JSON string by key throws. The
  // assertion ends the test with a clear message instead.
  ASSERT_TRUE(answers["badJson"].is_object());
  EXPECT_EQ(answers["badJson"]["status"], 500);
  EXPECT_THAT(answers["badJson"]["body"].get<std::string>(), HasSubstr("parse error"));
  // A parse error quotes only a short excerpt of what it could not read.
  EXPECT_EQ(answers["longToken"]["status"], 500);
  EXPECT_LT(answers["longToken"]["body"].get<std::string>().size(), 300u);
  // A wrong key is finished at once as a bare network failure: nothing answers, nothing waits.
  EXPECT_EQ(answers["wrongKey"], "TypeError: Load failed");
  const Json via_invoke = report("malformed-invoke");
  // `via_invoke` is const, and operator[] on a const JSON object requires the key to exist, so its
  // presence is asserted before the lookups below.
  ASSERT_TRUE(via_invoke.contains("error")) << via_invoke;
  EXPECT_THAT(via_invoke["error"].get<std::string>(), HasSubstr("parse error"));
  EXPECT_THAT(via_invoke["error"].get<std::string>(), HasSubstr("surrogate"));
  // The log names the command in decoded form: `%3A` and `%7C` in the request URL have become `:`
  // and `|`.
  EXPECT_THAT(output(), HasSubstr("dropped a bridge request with a wrong invoke key, for command "
                                  "\"plugin:app|version\""));
  // Eight of the cases above sent the real key and were still refused for another reason, so an
  // error path that printed the request's headers would show up here.
  EXPECT_THAT(output(), Not(HasSubstr(kInvokeKey)));
}

// Bytes travel raw only when the payload itself is a Uint8Array or an ArrayBuffer. Inside an
// object they become a JSON array of numbers, so `nested` arrives as [4, 5], and a Map becomes an
// object. An object that has the serialize method is replaced by what the method returns. The last
// case returns undefined, which has no JSON form, and the command sees {}.
TEST_F(BridgeHostTest, PayloadsAreEncodedByKindAndAnEmptyBodyArrivesAsAnEmptyObject) {
  add_page("payloads.html",
           "<script>\nconst serialize = " + js_string(names::kSerializeMethod) + ";\n" + R"js(
    const describe = (payload) => settle(B.invoke('plugin:test|describe', payload));
    Promise.all([
      describe(new Uint8Array([1, 2, 255])),
      describe(new Uint8Array([7, 8]).buffer),
      describe({nested: new Uint8Array([4, 5]), map: new Map([['a', 1]])}),
      describe({[serialize]: () => ({serialized: true})}),
      describe({[serialize]: () => undefined}),
    ]).then((results) => report('payloads', results));
  </script>)js");
  auto host = start({"main=parvane://localhost/payloads.html"});
  EXPECT_EQ(report("payloads"), Json::parse(R"([
    {"ok": {"kind": "bytes", "contentType": "application/octet-stream", "value": [1, 2, 255]}},
    {"ok": {"kind": "bytes", "contentType": "application/octet-stream", "value": [7, 8]}},
    {"ok": {"kind": "json", "contentType": "application/json",
            "value": {"nested": [4, 5], "map": {"a": 1}}}},
    {"ok": {"kind": "json", "contentType": "application/json", "value": {"serialized": true}}},
    {"ok": {"kind": "json", "contentType": "application/json", "value": {}}}])"));
}

// The policy must still list the loopback server, because report() itself is a fetch and would
// otherwise be blocked along with the command scheme. The calls are awaited one by one, so the
// first is the one that meets the blocked scheme, and it must still be answered with its own
// payload rather than lost. If the large call fails, its whole result is pushed in place of the
// length, so the mismatch shows the error.
TEST_F(BridgeHostTest, AfterOneFailedSchemeRequestEveryCallGoesOverTheMessageChannel) {
  // The page's own policy blocks the command scheme, as a page's policy may.
  add_page("blocked.html", "<meta http-equiv=\"Content-Security-Policy\" content=\"connect-src " +
                               server_.url("") + "\">" + R"js(<script>
    (async () => {
      const results = [];
      for (const payload of [{first: 1}, {second: [1, 2]}, new Uint8Array([3])]) {
        results.push(await settle(B.invoke('plugin:test|describe', payload)));
      }
      results.push(await settle(B.invoke('plugin:app|version')));
      results.push(await settle(B.invoke('plugin:window|set_size')));
      // An answer above the size that goes by fetch when the scheme works.
      const big = await settle(B.invoke('plugin:test|describe', {text: 'x'.repeat(9000)}));
      results.push(big.ok ? big.ok.value.text.length : big);
      report('blocked', results);
    })();
  </script>)js");
  // The empty contentType in the first three answers is what tells the transports apart: over the
  // scheme the same payloads arrive with application/json or application/octet-stream.
  auto host = start({"main=parvane://localhost/blocked.html"});
  // Over the message channel a call carries no request headers; byte payloads still arrive as
  // bytes. Every answer, the large one too, comes back by evaluation in the page: the policy
  // that blocks the command scheme would block any fetch of it.
  EXPECT_EQ(report("blocked"), Json::parse(R"([
    {"ok": {"kind": "json", "contentType": "", "value": {"first": 1}}},
    {"ok": {"kind": "json", "contentType": "", "value": {"second": [1, 2]}}},
    {"ok": {"kind": "bytes", "contentType": "", "value": [3]}},
    {"ok": "1.0.0"},
    {"error": "Command plugin:window|set_size not allowed by ACL"},
    9000])"));
}

// The three calls are made in the same turn of the event loop that loads the core script, and ipc
// is defined by a timer 200 ms later, so all of them have to wait. Each message carries callback
// ids that belong to `early`, which is why the real bridge's answer goes back through
// early.runCallback and not through `B`. `sent` records the order in which the waiting calls were
// released.
TEST_F(BridgeHostTest, CallsMadeBeforeIpcExistsWaitAndGoOutInCallOrder) {
  // The shell defines ipc before invoke, so a page never meets this state: the core script runs
  // here alone in a same-origin frame, whose ipc arrives later and hands every call on to the
  // page's real bridge.
  add_page("late-ipc.html", "<script>\nconst bridgeName = " + js_string(names::kBridgeObject) +
                                ", coreScript = " + js_string(bridge::scripts::core) + ";\n" +
                                R"js(
    const frame = document.createElement('iframe');
    document.documentElement.appendChild(frame);
    const frameWindow = frame.contentWindow;
    Object.defineProperty(frameWindow, bridgeName, {value: {plugins: {}}});
    frameWindow.eval(coreScript + '("linux");');
    const early = frameWindow[bridgeName];
    const sent = [];
    const calls = [early.invoke('plugin:test|describe', {n: 1}),
                   early.invoke('plugin:test|describe', {n: 2}),
                   early.invoke('plugin:test|describe', new Uint8Array([3]))];
    setTimeout(() => Object.defineProperty(early, 'ipc', {value: (message) => {
      sent.push(message.payload instanceof Uint8Array ? 'bytes' : message.payload.n);
      B.invoke(message.cmd, message.payload).then(
        (result) => early.runCallback(message.callback, result),
        (failure) => early.runCallback(message.error, failure));
    }}), 200);
    Promise.all(calls.map(settle)).then((results) => report('late-ipc', {sent, results}));
  </script>)js");
  auto host = start({"main=parvane://localhost/late-ipc.html"});
  // `sent` and `results` check different things. Promise.all returns results in call order even if
  // the messages went out shuffled, so only `sent` can show the order of release.
  EXPECT_EQ(report("late-ipc"), Json::parse(R"({"sent": [1, 2, "bytes"], "results": [
    {"ok": {"kind": "json", "contentType": "application/json", "value": {"n": 1}}},
    {"ok": {"kind": "json", "contentType": "application/json", "value": {"n": 2}}},
    {"ok": {"kind": "bytes", "contentType": "application/octet-stream", "value": [3]}}]})"));
}

// The 9000-byte message is fetched, so later ones can overtake it. If the indexes arrive as 0, 2,
// 3, 1, then 0 is handed on at once, 2 and 3 stay in `pending` while `next` is 1, and the arrival
// of 1 releases 1, 2 and 3 in one pass of the loop. The report waits for `finished` as well as for
// the invoke, because the command's answer alone does not show that every message has arrived.
TEST_F(BridgeHostTest, AChannelDeliversSmallMessagesInlineAndLargeOnesByFetchInIndexOrder) {
  add_page("channel.html",
           "<script>\nconst prefix = " + js_string(names::kChannelArgumentPrefix) + ";\n" + R"js(
    const arrived = [];
    const ordered = [];
    let next = 0;
    const pending = new Map();
    let done;
    const finished = new Promise((resolve) => { done = resolve; });
    // What a web UI's channel object does: hand messages on in index order, then the end.
    function onMessage(data) {
      arrived.push(data.index);
      pending.set(data.index, data);
      while (pending.has(next)) {
        const item = pending.get(next);
        pending.delete(next);
        next += 1;
        if (item.end) {
          ordered.push({end: true, index: item.index});
          done();
        } else {
          ordered.push({index: item.index, bytes: item.message.byteLength,
                        isBuffer: item.message instanceof ArrayBuffer});
        }
      }
    }
    const channel = B.transformCallback(onMessage);
    B.invoke('plugin:test|stream', {channel: prefix + channel, sizes: [100, 9000, 100]})
      .then(() => finished)
      .then(() => report('channel', {arrived, ordered}));
  </script>)js");
  auto host = start({"main=parvane://localhost/channel.html"});
  const Json seen = report("channel");
  // The end marker takes an index of its own, 3, after the messages 0 to 2. That lets the receiver
  // hold it back until the slower message has been handed on.
  EXPECT_EQ(seen["ordered"], Json::parse(R"([
    {"index": 0, "bytes": 100, "isBuffer": true},
    {"index": 1, "bytes": 9000, "isBuffer": true},
    {"index": 2, "bytes": 100, "isBuffer": true},
    {"end": true, "index": 3}])"));
  // The inline messages and the end are evaluated in send order; the fetched one comes later.
  EXPECT_EQ(seen["arrived"].size(), 4u);
  EXPECT_EQ(seen["arrived"][0], 0);
  // Where index 1 lands among 2 and 3 depends on the timing of its fetch, so past the first
  // arrival only the set of indexes is checked.
  EXPECT_THAT(seen["arrived"].get<std::vector<int>>(), ::testing::UnorderedElementsAre(0, 1, 2, 3));
}

// The second ping is emitted after unlisten, and silence alone would not prove that it went
// unheard. The `pong` event serves as a fence: it is emitted later, so once it is heard, a ping
// still on its way to a listener would already have been added to `heard`. Only the payload with n
// = 1 may be there.
TEST_F(BridgeHostTest, EventsReachListenersUntilUnlistenedAndTheRealWindowReportsItsResize) {
  add_page("events.html", "<script>\nconst resizeEvent = " +
                              js_string(std::string(names::kWindowEventPrefix) + "resize") + ";\n" +
                              R"js(
    const any = {kind: 'Any'};
    const heard = [];
    const listen = (event, handler) =>
      B.invoke('plugin:event|listen', {event, target: any, handler: B.transformCallback(handler)});
    (async () => {
      const badName = await settle(listen('has space', () => {}));
      const pingId = await listen('ping', (e) => heard.push({event: e.event, payload: e.payload, id: e.id}));
      let pongHeard;
      const pong = new Promise((resolve) => { pongHeard = resolve; });
      await listen('pong', () => pongHeard());
      await B.invoke('plugin:event|emit', {event: 'ping', payload: {n: 1}});
      await B.invoke('plugin:event|unlisten', {event: 'ping', eventId: pingId});
      await B.invoke('plugin:event|emit', {event: 'ping', payload: {n: 2}});
      await B.invoke('plugin:event|emit', {event: 'pong'});
      await pong;
      report('events', {badName, pingId, heard});
      await listen(resizeEvent, (e) => report('resize', e.payload));
      report('resize-listening', true);
    })();
  </script>)js");
  auto host = start({"main=parvane://localhost/events.html"});
  const Json events = report("events");
  EXPECT_EQ(events["badName"],
            (Json{{"error",
                   "only alphanumeric, '-', '/', ':', '_' permitted for event names: has space"}}));
  // The next check compares the event's id with `pingId` itself, so the id must first be shown to
  // be a real number; two nulls would also be equal.
  ASSERT_TRUE(events["pingId"].is_number());
  EXPECT_EQ(
      events["heard"],
      (Json::array({{{"event", "ping"}, {"payload", {{"n", 1}}}, {"id", events["pingId"]}}})));

  // Waits until the page has its resize listener. A resize made before that could pass unheard,
  // and the last report would never come.
  report("resize-listening");
  const std::vector<std::string> windows = find_windows("Bridge main");
  // front() on an empty vector is undefined behaviour, so a window that was not found has to end
  // the test here.
  ASSERT_FALSE(windows.empty());
  // The resize is made from outside the host by xdotool, so the event must come from the real
  // window and not from a bridge command.
  EXPECT_EQ(run_command({"xdotool", "windowsize", windows.front(), "500", "400"}).exit_code, 0);
  EXPECT_EQ(report("resize"), (Json{{"width", 500}, {"height", 400}}));
}

// The top page listens for `frame-got-through` before it adds the frame, so an event from either
// of the frame's attempts would be heard and reported as `breach`. The frame tries the message
// channel first and the command scheme second, then posts what it saw and tells its parent. Only
// then does the parent make its own round trip with `top-done`, which therefore starts after both
// attempts were sent.
TEST_F(BridgeHostTest, ACrossOriginFrameCanInvokeNeitherWayAndNoKeyReachesTheOutput) {
  std::string near_miss = kInvokeKey;
  // The replacement always differs from the character it replaces: `a` becomes `b`, and anything
  // else becomes `a`. The result has the right length and is wrong only at its end, so a
  // comparison that skipped the tail would accept it.
  near_miss.back() = near_miss.back() == 'a' ? 'b' : 'a';
  // This page comes from the loopback server, which gives it another origin than the top page. It
  // is registered on the server directly and so lacks the shared script; it posts its reports by
  // relative URL. The `finally` posts whether the fetch succeeds or fails, since the test only
  // needs to know that it settled.
  server_.add_page(
      "/frame", "<!doctype html><script>\nconst bridgeName = " + js_string(names::kBridgeObject) +
                    ", keyMember = " + js_string(names::kInvokeKeyMember) +
                    ", keyHeader = " + js_string(names::kInvokeKeyHeader) +
                    ", callbackHeader = " + js_string(names::kCallbackHeader) +
                    ", errorHeader = " + js_string(names::kErrorHeader) +
                    ", nearMiss = " + js_string(near_miss) + ";\n" + R"js(
    const breach = {event: 'frame-got-through'};
    const handler = window.webkit && window.webkit.messageHandlers &&
                    window.webkit.messageHandlers.ipc;
    const seen = {bridge: typeof window[bridgeName], ipc: typeof window.ipc,
                  handler: typeof handler};
    window.ipc.postMessage(JSON.stringify({[keyMember]: nearMiss, cmd: 'plugin:event|emit',
                                           callback: 1, error: 2, payload: breach, options: {}}));
    fetch('ipc://localhost/plugin%3Aevent%7Cemit', {method: 'POST', body: JSON.stringify(breach),
          headers: {'Content-Type': 'application/json', [keyHeader]: nearMiss,
                    [callbackHeader]: '1', [errorHeader]: '2'}})
      .finally(() => fetch('/report/frame-fetch-settled', {method: 'POST', body: '{}'}));
    fetch('/report/frame-seen', {method: 'POST', body: JSON.stringify(seen)})
      .then(() => parent.postMessage('attempted', '*'));
  </script>)js");
  add_page("top.html", "<script>\nconst frameUrl = " + js_string(server_.url("/frame")) + ";\n" +
                           R"js(
    const any = {kind: 'Any'};
    const listen = (event, handler) =>
      B.invoke('plugin:event|listen', {event, target: any, handler: B.transformCallback(handler)});
    (async () => {
      await listen('frame-got-through', () => report('breach', true));
      addEventListener('message', async () => {
        let doneHeard;
        const done = new Promise((resolve) => { doneHeard = resolve; });
        await listen('top-done', () => doneHeard());
        await B.invoke('plugin:event|emit', {event: 'top-done'});
        await done;
        report('top-done', true);
      });
      const frame = document.createElement('iframe');
      frame.src = frameUrl;
      document.body.appendChild(frame);
    })();
  </script><body></body>)js");
  auto host = start({"main=parvane://localhost/top.html"});
  // The frame has no bridge. It has the message channel, as every frame does, but what it posts
  // is known to come from a sub-frame and is dropped before its key is even looked at.
  EXPECT_EQ(report("frame-seen"),
            (Json{{"bridge", "undefined"}, {"ipc", "object"}, {"handler", "undefined"}}));
  // The two attempts leave different log lines, one for the message channel and one for the
  // command scheme. Both are awaited, because the host writes its output in a separate process and
  // a single read could come too early.
  EXPECT_TRUE(wait_until(
      [&] {
        return output().find("dropped a bridge message from a sub-frame") != std::string::npos &&
               output().find("dropped a bridge request with a wrong invoke key") !=
                   std::string::npos;
      },
      60s))
      << output();
  // A bridge that had stopped answering would also produce no `breach`. The page's own round trip
  // has to succeed before the missing report means anything.
  EXPECT_EQ(report("top-done"), true);
  // Both were dropped before the page's own call after them was answered: had either gone
  // through, its event would have been delivered first.
  EXPECT_FALSE(server_.wait_for_post("/report/breach", 2s));
  // The wrong-key request was finished at once, so that the engine let go of it.
  EXPECT_TRUE(server_.wait_for_post("/report/frame-fetch-settled", 5s));
  EXPECT_THAT(output(), HasSubstr("for command \"plugin:event|emit\""));
  EXPECT_THAT(output(), Not(HasSubstr(kInvokeKey)));
  // The refused key must stay out of the log too: it differs from the real one by a single
  // character.
  EXPECT_THAT(output(), Not(HasSubstr(near_miss)));
}

// The paths cover the root, a route without an extension, a query with a fragment, and an escaped
// name that ends in `.js`. The last shows that the content type follows the page that is served
// and not the path asked for: it is still text/html, with status 200.
TEST_F(BridgeHostTest, EveryPathOnTheApplicationOriginFallsBackToTheStartPageByteForByte) {
  const std::string start_page = read_text(source_dir() / "assets" / "index.html");
  // Written with add_asset because add_page would put the shared script in front, and the bytes
  // would no longer match the source file.
  add_asset("index.html", start_page);
  add_page("probe.html", R"js(<script>
    const paths = ['/', '/some/route', '/index.html?x#y', '/missing%20file.js'];
    Promise.all(paths.map((path) => fetch('parvane://localhost' + path).then((response) =>
        response.arrayBuffer().then((body) => ({
          status: response.status,
          type: response.headers.get('Content-Type'),
          bytes: Array.from(new Uint8Array(body)),
        })))))
      .then((answers) => report('origin', answers));
  </script>)js");
  auto host = start({"main=parvane://localhost/probe.html"});
  const Json answers = report("origin");
  // The loop below passes for an empty list, so the number of answers is fixed first.
  ASSERT_EQ(answers.size(), 4u);
  // The page reports bytes as numbers from 0 to 255, while char may be signed. A byte 0xE2 would
  // then compare as -30 instead of 226, hence the copy into unsigned char.
  const std::vector<unsigned char> expected(start_page.begin(), start_page.end());
  for (const Json& answer : answers) {
    EXPECT_EQ(answer["status"], 200);
    EXPECT_EQ(answer["type"], "text/html");
    EXPECT_EQ(answer["bytes"].get<std::vector<unsigned char>>(), expected);
  }
}

// Taking `.ok` from a refused query gives undefined, which JSON.stringify leaves out, so a refusal
// shows up as a missing key in the comparison. The monitor queries read into their answers
// directly, so a refusal there throws and no report is posted. The maximize toggle runs last
// because it may change the sizes that the earlier queries read.
TEST_F(BridgeHostTest, WindowQueriesAreAnsweredFromTheRealWindow) {
  add_page("window.html", R"js(<script>
    const queries = ['plugin:window|title', 'plugin:window|inner_size', 'plugin:window|scale_factor',
                     'plugin:window|is_visible', 'plugin:window|is_minimized',
                     'plugin:window|is_fullscreen', 'plugin:window|theme',
                     'plugin:window|get_all_windows', 'plugin:webview|get_all_webviews',
                     'plugin:webview|webview_size'];
    (async () => {
      const answers = {};
      for (const query of queries) answers[query] = (await settle(B.invoke(query))).ok;
      const monitors = (await settle(B.invoke('plugin:window|available_monitors'))).ok;
      answers.monitorSizes = monitors.map((monitor) => monitor.size);
      answers.currentMonitor = (await settle(B.invoke('plugin:window|current_monitor'))).ok.size;
      answers.toggle = await settle(B.invoke('plugin:window|internal_toggle_maximize'));
      report('window', answers);
    })();
  </script>)js");
  auto host = start({"main=parvane://localhost/window.html"});
  // `toggle` keeps its whole settled result: {"ok": null} is a success without a value, which
  // plain `.ok` could not tell from other null answers.
  EXPECT_EQ(report("window"), Json::parse(R"({
    "plugin:window|title": "Bridge main",
    "plugin:window|inner_size": {"width": 640, "height": 480},
    "plugin:window|scale_factor": 1.0,
    "plugin:window|is_visible": true,
    "plugin:window|is_minimized": false,
    "plugin:window|is_fullscreen": false,
    "plugin:window|theme": "light",
    "plugin:window|get_all_windows": ["main"],
    "plugin:webview|get_all_webviews": [{"windowLabel": "main", "label": "main"}],
    "plugin:webview|webview_size": {"width": 640, "height": 480},
    "monitorSizes": [{"width": 1920, "height": 1080}],
    "currentMonitor": {"width": 1920, "height": 1080},
    "toggle": {"ok": null}})"));
}

// The same payloads through both transports reach the command as the same value: an Array as
// the JSON it is (never as its toString() text), bytes as bytes. The page counts an Array's size
// as its JSON's, and a granted call of 16 MiB still goes through.
TEST_F(BridgeHostTest, ArraysArriveAsJsonAndBytesAsBytesOverEitherTransport) {
  // Both pages run this same script and report under their own title. Only kind and value are
  // kept, because contentType is empty over the message channel and would differ between the two.
  // The oversized array has 40,000,000 zeros, so its JSON is 40,000,000 digits, 39,999,999 commas
  // and two brackets: 80,000,001 bytes. The 16 MiB string grows only by its two quotes.
  const std::string calls = R"js(
    const payloads = [[1, 2, 3], [255, 0], [{a: 1}], [1, 'x'], [], [1, , 3], [NaN],
                      [new Uint8Array([1, 2])], new Uint8Array([255, 0])];
    (async () => {
      // Moves the channel page over to the message channel before the calls that count.
      await settle(B.invoke('plugin:app|version'));
      const results = [];
      for (const payload of payloads) {
        const answer = await settle(B.invoke('plugin:test|describe', payload));
        results.push(answer.ok ? {kind: answer.ok.kind, value: answer.ok.value} : answer);
      }
      const big = await settle(B.invoke('plugin:test|describe', 'x'.repeat(16 * 1024 * 1024)));
      const tooLarge = await settle(B.invoke('plugin:test|describe',
                                             new Array(40 * 1000 * 1000).fill(0)));
      report(document.title, {results, big: big.ok ? big.ok.value.length : big,
                              tooLarge: tooLarge.error});
    })();
  </script>)js";
  add_page("scheme.html", "<title>scheme</title><script>" + calls);
  // The policy leaves the server reachable for report() but blocks the command scheme, which
  // forces this page onto the message channel.
  add_page("channel.html",
           "<title>channel</title><meta http-equiv=\"Content-Security-Policy\" "
           "content=\"connect-src " +
               server_.url("") + "\"><script>" + calls);
  // JSON has no holes and no NaN, so [1, , 3] arrives as [1, null, 3] and [NaN] as [null]. A typed
  // array inside an Array becomes a plain list of numbers, while the same type as the whole
  // payload stays bytes. The pair [255, 0] appears both ways to show that kind follows the type
  // and not the contents.
  const Json expected = Json::parse(R"([
    {"kind": "json", "value": [1, 2, 3]}, {"kind": "json", "value": [255, 0]},
    {"kind": "json", "value": [{"a": 1}]}, {"kind": "json", "value": [1, "x"]},
    {"kind": "json", "value": []}, {"kind": "json", "value": [1, null, 3]},
    {"kind": "json", "value": [null]}, {"kind": "json", "value": [[1, 2]]},
    {"kind": "bytes", "value": [255, 0]}])");
  // Each word is at once the file name, the page title and so the report name. All three must
  // change together.
  for (const std::string transport : {"scheme", "channel"}) {
    SCOPED_TRACE(transport);
    auto host = start({"main=parvane://localhost/" + transport + ".html"});
    const Json answers = report(transport, 180s);
    EXPECT_EQ(answers["results"], expected);
    // The command echoes the string, so this length shows that the large payload survived the way
    // there and back.
    EXPECT_EQ(answers["big"], 16 * 1024 * 1024);
    // Eighty million bytes of JSON, over the limit: refused in the page, before it is sent.
    EXPECT_THAT(answers["tooLarge"].get<std::string>(),
                HasSubstr("exceeds the limit of " + std::to_string(bridge::kMaxMessageBytes)));
  }
}

}  // namespace
}  // namespace parvane::testing
