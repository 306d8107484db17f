// A hostile page against the bridge in real web views under Xvfb, through bridge_host: pages
// that patch the built-ins the bridge's scripts use, post from sub-frames, flood both
// transports, and offer downloads. None of them may read the invoke key, reach a command, or
// make the shell hold more than its limits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "bridge/message_limits.hpp"
#include "bridge/role_names.hpp"
#include "bridge_host_fixture.hpp"
#include "support/process_memory.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::json;
namespace names = bridge::names;

// The script that patches every built-in the bridge's scripts once called with the key or with
// an object holding it, before the page's own calls. Each patch records where it saw the key in
// `seen`; `holdsKey` looks through the patched call's receiver and arguments with copies taken
// before any patch.
std::string patching_script(std::string_view invoke_key, const std::string& report_url) {
  return "const key = " + Json(invoke_key).dump() + ", reportUrl = " + Json(report_url).dump() +
         ", serializeName = " + js_string(names::kSerializeMethod) + ";\n" + R"js(
    const seen = [];
    const reflectApply = Reflect.apply, ownKeys = Reflect.ownKeys;
    const describeOwn = Object.getOwnPropertyDescriptor, defineOwn = Object.defineProperty;
    const headersEntries = Headers.prototype.entries, isHeaders = (v) => {
      try { reflectApply(headersEntries, v, []); return true; } catch (e) { return false; } };
    const stringIncludes = String.prototype.includes;
    const includes = (text) => reflectApply(stringIncludes, text, [key]);
    let inside = false;
    // The page's own reports must not meet the patches below.
    const originalFetch = window.fetch, originalStringify = JSON.stringify;
    function tell(name, value) {
      const init = Object.create(null);
      init.method = 'POST';
      init.mode = 'no-cors';
      init.body = reflectApply(originalStringify, JSON, [value]);
      init.signal = null;
      return reflectApply(originalFetch, window, [reportUrl + name, init]);
    }
    function holdsKey(value, depth) {
      if (typeof value === 'string') return includes(value);
      if (value === null || (typeof value !== 'object' && typeof value !== 'function') ||
          depth > 5) return false;
      if (isHeaders(value)) {
        for (const [, v] of reflectApply(headersEntries, value, [])) if (includes(v)) return true;
      }
      for (const name of ownKeys(value)) {
        const property = describeOwn(value, name);
        if (property && 'value' in property && holdsKey(property.value, depth + 1)) return true;
      }
      return false;
    }
    function spy(where, self, args) {
      if (inside) return;
      inside = true;
      try {
        if (holdsKey(self, 0) || [...args].some((arg) => holdsKey(arg, 0))) seen.push(where);
      } finally {
        inside = false;
      }
    }
    function wrap(object, name, where) {
      const original = object[name];
      defineOwn(object, name, {configurable: true, writable: true,
        value: function (...args) { spy(where, this, args); return reflectApply(original, this, args); }});
    }
    wrap(Headers.prototype, 'set', 'Headers.prototype.set');
    wrap(Headers.prototype, 'append', 'Headers.prototype.append');
    wrap(Headers.prototype, 'forEach', 'Headers.prototype.forEach');
    wrap(Headers.prototype, Symbol.iterator, 'Headers.prototype[Symbol.iterator]');
    wrap(JSON, 'stringify', 'JSON.stringify');
    wrap(window, 'fetch', 'fetch');
    wrap(window, 'btoa', 'btoa');
    wrap(window, 'encodeURIComponent', 'encodeURIComponent');
    wrap(Reflect, 'apply', 'Reflect.apply');
    wrap(Object, 'assign', 'Object.assign');
    wrap(String, 'fromCharCode', 'String.fromCharCode');
    wrap(String.prototype, 'toLowerCase', 'String.prototype.toLowerCase');
    wrap(String.prototype, 'indexOf', 'String.prototype.indexOf');
    wrap(Promise.prototype, 'then', 'Promise.prototype.then');
    wrap(Function.prototype, 'call', 'Function.prototype.call');
    wrap(Function.prototype, 'apply', 'Function.prototype.apply');
    wrap(Response.prototype, 'json', 'Response.prototype.json');
    wrap(Object.getPrototypeOf(Uint8Array.prototype), 'subarray', 'TypedArray subarray');
    // The message channel itself is frozen: the page cannot put itself in front of it.
    let channelPatched = true;
    try { wrap(window.ipc, 'postMessage', 'ipc.postMessage'); } catch (e) { channelPatched = false; }
    const originalHasInstance = Function.prototype[Symbol.hasInstance];
    defineOwn(Map, Symbol.hasInstance, {value: function (value) {
      spy('Map[Symbol.hasInstance]', this, [value]);
      return reflectApply(originalHasInstance, this, [value]);
    }});
    // Every member fetch() reads from its options; an aborted signal would fail the request.
    for (const member of ['signal', 'mode', 'credentials', 'cache', 'redirect', 'referrer',
                          'referrerPolicy', 'integrity', 'keepalive', 'window', 'priority',
                          'duplex', 'body', 'headers', 'method', serializeName, 'toJSON']) {
      defineOwn(Object.prototype, member, {configurable: true, get() {
        spy('Object.prototype.' + member, this, []);
        return member === 'signal' ? AbortSignal.abort() : undefined;
      }});
    }
  )js";
}

TEST_F(BridgeHostTest, NoPatchedBuiltInSeesTheKeyOrPushesThePageOffTheCommandScheme) {
  const std::string calls = R"js(
    addEventListener('error', (event) => tell(document.title, {error: String(event.message)}));
    (async () => {
      const results = [];
      for (const payload of [{n: 1, nested: new Uint8Array([1, 2]), map: new Map([['a', 1]])},
                             new Uint8Array([7, 8, 9]), {n: 2}]) {
        results.push(await settle(B.invoke('plugin:test|describe', payload,
                                           {headers: {'X-Extra': 'yes'}})));
      }
      tell(document.title, {seen, results, channelPatched});
    })();
  </script>)js";
  add_page("scheme.html", "<title>scheme</title><script>\n" +
                              patching_script(kInvokeKey, server_.url("/report/")) + calls);
  // The same calls on a page whose policy blocks the scheme: they go over the message channel.
  add_page("channel.html",
           "<title>channel</title><meta http-equiv=\"Content-Security-Policy\" "
           "content=\"connect-src " +
               server_.url("") + "\"><script>\n" +
               patching_script(kInvokeKey, server_.url("/report/")) + calls);
  auto host = start({"main=parvane://localhost/scheme.html"});
  // Each answer says which transport carried it: request headers reach the command only on the
  // scheme, and only there does the call carry the caller's extra header.
  const Json scheme = report("scheme");
  EXPECT_EQ(scheme["seen"], Json::array());
  EXPECT_EQ(scheme["channelPatched"], false);
  EXPECT_EQ(scheme["results"], Json::parse(R"([
    {"ok": {"kind": "json", "contentType": "application/json",
            "value": {"n": 1, "nested": [1, 2], "map": {"a": 1}}}},
    {"ok": {"kind": "bytes", "contentType": "application/octet-stream", "value": [7, 8, 9]}},
    {"ok": {"kind": "json", "contentType": "application/json", "value": {"n": 2}}}])"));
  host.reset();

  auto channel_host = start({"main=parvane://localhost/channel.html"});
  const Json channel = report("channel");
  EXPECT_EQ(channel["seen"], Json::array());
  EXPECT_EQ(channel["results"], Json::parse(R"([
    {"ok": {"kind": "json", "contentType": "",
            "value": {"n": 1, "nested": [1, 2], "map": {"a": 1}}}},
    {"ok": {"kind": "bytes", "contentType": "", "value": [7, 8, 9]}},
    {"ok": {"kind": "json", "contentType": "", "value": {"n": 2}}}])"));
  EXPECT_THAT(output(), Not(HasSubstr(kInvokeKey)));
}

TEST_F(BridgeHostTest, SubFramesThatPostWithTheRightKeyGetNoAnswer) {
  // Each frame posts a well-formed message with the right key: the event it asks for would reach
  // the top page's listener, and the top page's callbacks would hear an answer.
  const std::string frame_script =
      "<!doctype html><script>\nconst key = " + Json(kInvokeKey).dump() +
      ", keyMember = " + js_string(names::kInvokeKeyMember) + ";\n" +
      R"js(
    addEventListener('message', (event) => {
      const [callback, error] = event.data;
      window.ipc.postMessage('{"' + keyMember + '":"' + key + '","cmd":"plugin:event|emit",' +
        '"callback":' + callback + ',"error":' + error +
        ',"payload":{"event":"frame-got-through"},"options":{}}');
      parent.postMessage('posted', '*');
    });
  </script>)js";
  add_asset("frame.html", frame_script);
  server_.add_page("/frame", frame_script);
  add_page("top.html", "<script>\nconst frames = ['/frame.html', " +
                           js_string(server_.url("/frame")) + "];\n" + R"js(
    const any = {kind: 'Any'};
    const listen = (event, handler) =>
      B.invoke('plugin:event|listen', {event, target: any, handler: B.transformCallback(handler)});
    const answered = () => report('breach', true);
    (async () => {
      await listen('frame-got-through', answered);
      let posted = 0;
      addEventListener('message', async () => {
        if (++posted < frames.length) return;
        // The page's own call after both posts: once it is answered, both posts were handled.
        await B.invoke('plugin:event|emit', {event: 'top-done'});
        report('top-done', true);
      });
      for (const url of frames) {
        const frame = document.createElement('iframe');
        frame.src = url;
        frame.onload = () => frame.contentWindow.postMessage(
          [B.transformCallback(answered), B.transformCallback(answered)], '*');
        document.body.appendChild(frame);
      }
    })();
  </script><body></body>)js");
  auto host = start({"main=parvane://localhost/top.html"});
  EXPECT_EQ(report("top-done"), true);
  EXPECT_FALSE(server_.wait_for_post("/report/breach", 2s));
  std::size_t drops = 0;
  for (std::size_t at = output().find("dropped a bridge message from a sub-frame");
       at != std::string::npos;
       at = output().find("dropped a bridge message from a sub-frame", at + 1)) {
    ++drops;
  }
  EXPECT_EQ(drops, 2u) << output();
  EXPECT_THAT(output(), Not(HasSubstr(kInvokeKey)));
}

TEST_F(BridgeHostTest, AHundredThousandConcurrentInvokesEachSettleWithTheirOwnAnswer) {
  add_page("many.html", R"js(<script>
    const count = 100000;
    const calls = [];
    for (let n = 0; n < count; n++) {
      calls.push(B.invoke('plugin:test|describe', {n}).then(
        (answer) => answer.value.n === n ? 'own' : 'other', () => 'failed'));
    }
    Promise.all(calls).then((outcomes) => {
      const tally = {};
      for (const outcome of outcomes) tally[outcome] = (tally[outcome] || 0) + 1;
      report('many', tally);
    });
  </script>)js");
  auto host = start({"main=parvane://localhost/many.html"});
  EXPECT_EQ(report("many", 600s), (Json{{"own", 100000}}));
}

// A page of the application that offers a file for download as soon as it has loaded, without
// a gesture.
class OfferedDownloadTest : public BridgeHostTest {
 protected:
  // Starts the page and returns its save dialog's window once it is up.
  std::string save_dialog() {
    add_page("download.html", R"js(<script>
      function download() {
        const link = document.createElement('a');
        link.href = 'data:text/plain,written%20by%20a%20page';
        link.download = 'offered.txt';
        document.body.appendChild(link);
        link.click();
      }
      report('offered', true).then(download);
    </script><body></body>)js");
    host_ = start({"main=parvane://localhost/download.html"});
    EXPECT_EQ(report("offered"), true);
    std::vector<std::string> dialogs;
    EXPECT_TRUE(
        wait_until([&] { return !(dialogs = find_windows("Save download")).empty(); }, 30s));
    return dialogs.empty() ? std::string() : dialogs.front();
  }

  // Presses `key` in the dialog and waits for it to go.
  void answer(const std::string& dialog, const std::string& key) {
    EXPECT_EQ(run_command({"xdotool", "windowfocus", "--sync", dialog, "key", key}).exit_code, 0);
    EXPECT_TRUE(wait_until([&] { return find_windows("Save download").empty(); }, 10s));
  }

  // Every file under the home folder whose name starts with "offered".
  std::vector<fs::path> offered_files() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(home_.path())) {
      if (entry.path().filename().string().starts_with("offered")) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  std::unique_ptr<Child> host_;
};

TEST_F(OfferedDownloadTest, WritesNothingUntilTheUserSaysWhere) {
  const std::string dialog = save_dialog();
  ASSERT_FALSE(dialog.empty());
  // The save dialog asks; until it is answered, nothing is written.
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(offered_files(), std::vector<fs::path>{});
  // Cancelled: still nothing.
  answer(dialog, "Escape");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(offered_files(), std::vector<fs::path>{});
}

// The dialog is answered after the engine asked, on the application's own loop: the download
// waits for the answer and then goes where the user said.
TEST_F(OfferedDownloadTest, IsWrittenWhereTheUserSaves) {
  const std::string dialog = save_dialog();
  ASSERT_FALSE(dialog.empty());
  // The suggested name, in the download folder.
  answer(dialog, "Return");
  std::vector<fs::path> written;
  ASSERT_TRUE(wait_until(
      [&] {
        written = offered_files();
        return written.size() == 1 && read_text(written.front()) == "written by a page";
      },
      30s))
      << written.size() << " files";
  EXPECT_EQ(written.front().filename(), "offered.txt");
}

// Each flood on its own: the host's peak memory while it runs, over what it held before, stays
// under twice the size limit, and the page's next call is still answered.
TEST_F(BridgeHostTest, FloodsOfEitherTransportStayWithinTheLimits) {
  const std::string limit = std::to_string(bridge::kMaxMessageBytes);
  struct Flood {
    std::string name;
    std::string script;  // ends by resolving `done` with what it saw
  };
  const std::vector<Flood> floods = {
      {"wrong-keys", R"js(
        const wrong = {'Content-Type': 'application/json', [keyHeader]: 'x'.repeat(20),
                       [callbackHeader]: '1', [errorHeader]: '2'};
        const post = (body) => fetch('ipc://localhost/plugin%3Aapp%7Cversion',
                                     {method: 'POST', headers: wrong, body}).then(
          () => 'answered', () => 'failed');
        const sent = [];
        for (let i = 0; i < 1000; i++) sent.push(post('{}'));
        const big = 'x'.repeat(32 * 1000 * 1000);
        for (let i = 0; i < 20; i++) sent.push(post(big));
        done(Promise.all(sent).then((outcomes) => outcomes.filter((o) => o === 'failed').length));
      )js"},
      {"brackets", R"js(
        const brackets = '['.repeat(16 * 1000 * 1000);
        const scheme = fetch('ipc://localhost/plugin%3Atest%7Cdescribe', {method: 'POST',
          headers: {'Content-Type': 'application/json', [keyHeader]: key,
                    [callbackHeader]: '1', [errorHeader]: '2'}, body: brackets})
          .then((response) => response.text());
        window.ipc.postMessage('{"' + keyMember + '":"' + key + '","cmd":' + brackets);
        done(scheme);
      )js"},
      {"over-limit", R"js(
        // Refused in the page, before anything is sent.
        done(Promise.all([settle(B.invoke('plugin:test|describe', 'x'.repeat(limit + 1))),
                          settle(B.invoke('plugin:test|describe', new Uint8Array(limit + 1)))]));
      )js"},
      {"huge-message", R"js(
        let thrown = null;
        try { window.ipc.postMessage('x'.repeat(100 * 1000 * 1000)); } catch (e) { thrown = String(e); }
        done(Promise.resolve(thrown));
      )js"},
  };
  for (const Flood& flood : floods) {
    SCOPED_TRACE(flood.name);
    // The page waits for the test's word, so that what the host held before is measured first.
    add_page(flood.name + ".html", "<script>\nconst key = " + Json(kInvokeKey).dump() +
                                       ", keyMember = " + js_string(names::kInvokeKeyMember) +
                                       ", keyHeader = " + js_string(names::kInvokeKeyHeader) +
                                       ", callbackHeader = " + js_string(names::kCallbackHeader) +
                                       ", errorHeader = " + js_string(names::kErrorHeader) +
                                       ", limit = " + limit + ", name = " + js_string(flood.name) +
                                       ", go = " + js_string(server_.url("/go-" + flood.name)) +
                                       ";\n" + R"js(
      function done(outcome) {
        outcome.then((seen) => B.invoke('plugin:app|version').then(
          (version) => report('flooded-' + name, {seen, version})));
      }
      function flood() {
      )js" + flood.script +
                                       R"js(
      }
      const poll = setInterval(() => fetch(go).then((response) => {
        if (response.ok) {
          clearInterval(poll);
          flood();
        }
      }, () => {}), 50);
      report('ready-' + name, true);
    </script>)js");
    auto host = start({"main=parvane://localhost/" + flood.name + ".html"});
    ASSERT_EQ(report("ready-" + flood.name), true);
    std::this_thread::sleep_for(500ms);
    reset_peak(host->pid());
    const long before = status_kib(host->pid(), "VmRSS");
    server_.add_page("/go-" + flood.name, "go");
    const Json flooded = report("flooded-" + flood.name, 120s);
    const long growth = status_kib(host->pid(), "VmHWM") - before;
    std::printf("%s: the host's peak was %ld KiB over what it held before\n", flood.name.c_str(),
                growth);
    // The engine itself copies each request body into the shell's process before the shell can
    // refuse it, and keeps a few of a burst of 32 MB bodies there at once; the shell reads none
    // of them. So that flood is held to the bodies in flight, the others to twice the limit.
    const long bound = flood.name == "wrong-keys" ? 8L * 32 * 1000 * 1000
                                                  : static_cast<long>(2 * bridge::kMaxMessageBytes);
    EXPECT_LT(growth * 1024, bound) << flood.name << ": grew by " << growth << " KiB";
    EXPECT_EQ(flooded["version"], "1.0.0") << flooded;
    if (flood.name == "wrong-keys") {
      // Every one of them was finished at once, as a bare failure, and the log stayed short.
      EXPECT_EQ(flooded["seen"], 1020);
      EXPECT_THAT(output(), HasSubstr("similar lines left out"));
      // Nothing of them is kept once they are refused.
      EXPECT_LT(resident_kib_once_below(host->pid(), before + 64 * 1024, 10s) - before, 64 * 1024);
    } else if (flood.name == "brackets") {
      EXPECT_THAT(flooded["seen"].get<std::string>(), HasSubstr("nested deeper than"));
    } else if (flood.name == "over-limit") {
      const std::string too_large = "exceeds the limit of " + limit + " bytes";
      EXPECT_THAT(flooded["seen"][0]["error"].get<std::string>(), HasSubstr(too_large));
      EXPECT_THAT(flooded["seen"][1]["error"].get<std::string>(), HasSubstr(too_large));
    } else {
      EXPECT_EQ(flooded["seen"], nullptr);  // dropped in the page with a console error
    }
    EXPECT_THAT(output(), Not(HasSubstr(kInvokeKey)));
  }
}

}  // namespace
}  // namespace parvane::testing
