// The web-view host's rules, written once and run on each backend's route (web_view_driver.hpp):
// where a page may take its window, how a message's sender is stamped and judged, the size limit,
// the custom schemes, new windows and downloads; the bridge's round trips through the real bridge
// with the shipped permission set.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "appdef/embedded_asset_table.hpp"
#include "bridge/bridge_web_content.hpp"
#include "bridge/plugins/builtin_plugins.hpp"
#include "bridge/role_names.hpp"
#include "host/web_view_driver.hpp"
#include "unit/bridge/bridge_fixture.hpp"

namespace parvane::testing {
namespace {

using framework::DownloadAnswer;
using framework::MessageOutcome;
using framework::NavigationAnswer;
using framework::NavigationRequest;

// The base is expected to end where a path may begin, since callers append to it directly:
// app_page adds "index.html" and the command cases add "x" with no separator between.
std::string base(std::string_view scheme) {
  return engine_platform().custom_scheme_base(scheme);
}

// The address the tests use for the application's own page. The path is made a std::string first
// because a string and a string_view don't join with +.
std::string app_page(std::string_view path = "index.html") {
  return base(appdef::kAppOriginScheme) + std::string(path);
}

// Changes its own copy of the text. The lambda takes unsigned char because std::toupper is
// undefined for negative values, which a plain char may hold for bytes above 127. The path is
// turned into capitals along with the scheme.
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Applied to both the expected and the reported refusal, so that the two compare equal whichever
// case the engine left the address in.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Answers as the main window's policy does for the application (the local server) and refuses
// everything else; records what it was asked.
struct RecordingPolicy {
  // Shared rather than held by value: the policy is moved into the web view's route, and the test
  // still reads here what that policy recorded.
  std::shared_ptr<std::vector<NavigationRequest>> asked =
      std::make_shared<std::vector<NavigationRequest>>();

  // The returned function holds its own reference to the list and not `this`, so it stays valid
  // even if it outlives this struct.
  framework::NavigationPolicy policy() const {
    return [asked = asked](const NavigationRequest& request) {
      // Recorded before the decision, so that refused requests are in the list as well.
      asked->push_back(request);
      if (!request.url.starts_with(application_server())) {
        return NavigationAnswer::stop;
      }
      // A new-window request for the server is turned into a load in the same window. The
      // two-phase driver then carries that load out through page_navigates, as a navigation of its
      // own.
      return request.new_window ? NavigationAnswer::load_in_this_window : NavigationAnswer::proceed;
    };
  }
};

// Handlers that record what reaches the application.
struct RecordedContent {
  // The handlers capture `this`, so the object must stay where it was built and outlive the web
  // view made from its content. The tests declare it before the web view, which is therefore
  // destroyed first.
  RecordedContent() {
    content.on_message = [this](framework::WebMessage message) {
      // The text is copied out of the message, because the view would dangle once the handler's
      // parameter is gone. Braced members are evaluated in order, so the text is copied before the
      // sender is moved away.
      messages.push_back({std::string(message.text.view()), std::move(message.sender)});
    };
    content.on_refusal = [this](std::string line) { refusals.push_back(std::move(line)); };
    for (std::string_view scheme : {appdef::kAppOriginScheme, appdef::kCommandScheme}) {
      // Each handler owns a copy of its scheme's name, which it records and also sends back as the
      // body.
      content.schemes.emplace(std::string(scheme), [this, scheme = std::string(scheme)](
                                                       framework::WebRequest request,
                                                       framework::WebResponder responder) {
        requests.push_back({scheme, std::move(request.sender)});
        // Answers before the handler returns. The two-phase driver's page_requests reports only an
        // answer that came during the call, and its responder writes to a local of that call, so a
        // later answer would have nowhere to go.
        std::move(responder).respond({.status = 200, .body = scheme});
      });
    }
  }

  struct Message {
    std::string text;
    framework::PageSender sender;
  };
  struct Request {
    std::string scheme;
    framework::PageSender sender;
  };
  // Open to change, so that a test can set a limit before it hands the content to drive_web_view.
  framework::WebContentHandlers content;
  std::vector<Message> messages;
  std::vector<Request> requests;
  std::vector<std::string> refusals;
};

// Builds the whole refusal line, so that the tests can compare it for equality and notice a change
// of wording.
std::string refusal_into(std::string_view url) {
  return "refused a page's navigation into the shell's own address " + std::string(url);
}

TEST(WebViewHost, KeepsPagesOutOfTheShellsOwnSchemesAndPutsTheRestToThePolicy) {
  struct Case {
    std::string name;
    // The page the shell puts in the window before the page tries to move.
    std::string committed;
    framework::NavigationStart start;
    NavigationAnswer answer;
    // In every row this is the opposite of `refused`: either the host's check of the schemes stops
    // the move and logs it, or the policy decides and nothing is logged.
    bool policy_asked;
    // Tells the two kinds of stop apart. "The application origin within itself" is stopped too,
    // but by the recording policy, which lets through only the server's addresses, so no refusal
    // line is expected.
    bool refused;
  };
  const std::string server_page = application_server() + "page";
  const Case cases[] = {
      {"a server page into the application origin",
       application_server(),
       {.url = app_page(), .is_redirect = false, .user_gesture = true},
       NavigationAnswer::stop,
       false,
       true},
      {"the same in capitals",
       application_server(),
       {.url = upper(app_page()), .is_redirect = false, .user_gesture = true},
       NavigationAnswer::stop,
       false,
       true},
      {"a server page into the command scheme",
       application_server(),
       {.url = base(appdef::kCommandScheme) + "x", .is_redirect = false, .user_gesture = false},
       NavigationAnswer::stop,
       false,
       true},
      {"a redirect into the application origin from it",
       app_page(),
       {.url = app_page("other.html"), .is_redirect = true, .user_gesture = false},
       NavigationAnswer::stop,
       false,
       true},
      {"the application origin onto the command scheme",
       app_page(),
       {.url = base(appdef::kCommandScheme) + "x", .is_redirect = false, .user_gesture = false},
       NavigationAnswer::stop,
       false,
       true},
      {"the application origin within itself",
       app_page(),
       {.url = app_page("other.html"), .is_redirect = false, .user_gesture = false},
       NavigationAnswer::stop,
       true,
       false},
      {"the application origin to the server",
       app_page(),
       {.url = server_page, .is_redirect = false, .user_gesture = false},
       NavigationAnswer::proceed,
       true,
       false},
      {"a server redirect within the server",
       application_server(),
       {.url = server_page, .is_redirect = true, .user_gesture = false},
       NavigationAnswer::proceed,
       true,
       false},
      {"a click to the web",
       application_server(),
       {.url = page_of_the_web(), .is_redirect = false, .user_gesture = true},
       NavigationAnswer::stop,
       true,
       false},
  };
  // Every case gets fresh handlers, a fresh policy and a fresh web view, so the counts below
  // belong to that case alone. A failed ASSERT leaves the whole test, and the cases after it don't
  // run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedContent recorded;
    RecordingPolicy policy;
    const auto web_view = drive_web_view(recorded.content, policy.policy());
    web_view->shell_loads(c.committed);
    // The shell's own load is not the page's policy's to judge.
    ASSERT_TRUE(policy.asked->empty());
    // The rest of the case has meaning only if the page starts from this address, hence ASSERT.
    ASSERT_EQ(web_view->current_url(), c.committed);

    EXPECT_EQ(web_view->page_navigates(c.start), c.answer);
    EXPECT_EQ(web_view->current_url(),
              c.answer == NavigationAnswer::proceed ? c.start.url : c.committed);
    // A redirect comes from a page of the application's server, which the policy hears of where
    // the engine goes there for real; of the destination it hears once, or not at all.
    std::vector<NavigationRequest> about_destination;
    for (const NavigationRequest& asked : *policy.asked) {
      if (asked.url == c.start.url) {
        about_destination.push_back(asked);
      } else {
        // Only a redirect may bring the policy a question about another address, and that address
        // must be the server's.
        EXPECT_TRUE(c.start.is_redirect && asked.url.starts_with(application_server()))
            << asked.url;
      }
    }
    if (c.policy_asked) {
      // Must hold before front() is used, which is undefined on an empty vector. It also catches a
      // route that asks the policy twice about one load.
      ASSERT_EQ(about_destination.size(), 1u);
      EXPECT_EQ(about_destination.front().user_gesture, c.start.user_gesture);
      EXPECT_FALSE(about_destination.front().new_window);
    } else {
      EXPECT_TRUE(about_destination.empty());
    }
    // The refusal quotes the address as the engine reports it, which may have made the scheme
    // lower case.
    if (c.refused) {
      ASSERT_EQ(recorded.refusals.size(), 1u);
      // Both sides are lowered as a whole, so the row in capitals passes whether the engine
      // reports the address in capitals or not.
      EXPECT_EQ(lower(recorded.refusals[0]), lower(refusal_into(c.start.url)));
    } else {
      EXPECT_TRUE(recorded.refusals.empty());
    }
  }
}

// The shell may go from the server's page into the application origin, a move that a page is
// refused. The permission must serve that one load and not remain for the page's later attempt.
TEST(WebViewHost, OnlyTheNextLoadOfTheShellMayEnterItsSchemes) {
  RecordedContent recorded;
  RecordingPolicy policy;
  const auto web_view = drive_web_view(recorded.content, policy.policy());
  web_view->shell_loads(application_server());
  web_view->shell_loads(app_page());
  EXPECT_EQ(web_view->current_url(), app_page());
  ASSERT_EQ(web_view->page_navigates({.url = application_server()}), NavigationAnswer::proceed);
  // The shell's permission went with its load.
  EXPECT_EQ(web_view->page_navigates({.url = app_page()}), NavigationAnswer::stop);
  EXPECT_EQ(web_view->current_url(), application_server());
  // Exactly one line: the shell's own loads and the page's move to the server must have logged
  // nothing.
  EXPECT_EQ(recorded.refusals, std::vector<std::string>{refusal_into(app_page())});
}

// An address comes from the page and can be of any length, so the log line must be bounded. There
// is no policy here, so the stop can come only from the host's check of the schemes.
TEST(WebViewHost, ARefusedAddressIsQuotedShort) {
  RecordedContent recorded;
  const auto web_view = drive_web_view(recorded.content, nullptr);
  web_view->shell_loads(application_server());
  const std::string long_url = app_page(std::string(500, 'a'));
  EXPECT_EQ(web_view->page_navigates({.url = long_url}), NavigationAnswer::stop);
  // The address is the base plus 500 letters; its first 200 characters are expected after the
  // fixed wording, with no mark where it was cut.
  EXPECT_EQ(recorded.refusals, std::vector<std::string>{refusal_into(long_url.substr(0, 200))});
}

TEST(WebViewHost, NoWindowIsMadeAndThePolicyMayLoadTheAddressInThisOne) {
  RecordedContent recorded;
  RecordingPolicy policy;
  const auto web_view = drive_web_view(recorded.content, policy.policy());
  web_view->shell_loads(app_page());
  // The web address fails the policy's prefix test, so the request is stopped and the window keeps
  // its page.
  EXPECT_EQ(web_view->page_opens_window({.url = page_of_the_web(), .user_gesture = true}),
            NavigationAnswer::stop);
  EXPECT_EQ(web_view->current_url(), app_page());
  const std::string server_page = application_server() + "report";
  // A page's request reaches the shell only with the user's activation in a real engine.
  EXPECT_EQ(web_view->page_opens_window({.url = server_page, .user_gesture = true}),
            NavigationAnswer::load_in_this_window);
  EXPECT_EQ(web_view->current_url(), server_page);
  // A lower bound, because the load that follows an accepted request may be put to the policy as
  // well. The first two entries are the two new-window requests, in the order they were made.
  ASSERT_GE(policy.asked->size(), 2u);
  EXPECT_TRUE((*policy.asked)[0].new_window);
  EXPECT_TRUE((*policy.asked)[0].user_gesture);
  EXPECT_TRUE((*policy.asked)[1].new_window);

  // Without a policy, every navigation goes ahead and no window is ever made.
  const auto unguarded = drive_web_view(recorded.content, nullptr);
  // This second web view shares the recorded handlers with the first, which is still alive.
  unguarded->shell_loads(application_server());
  // The address is the server's, which the recording policy would have loaded in this window;
  // without a policy the answer is stop even so.
  EXPECT_EQ(unguarded->page_opens_window({.url = application_server(), .user_gesture = true}),
            NavigationAnswer::stop);
  EXPECT_EQ(unguarded->page_navigates({.url = page_of_the_web()}), NavigationAnswer::proceed);
}

// The sender's address comes from the message itself, while its document number comes from the
// host's count of commits, so a late message carries the old address with the new number:
// app_page() with 2.
TEST(WebViewHost, AMessageIsStampedWithItsOwnDocumentNeverTheOneShownNow) {
  RecordedContent recorded;
  const auto web_view = drive_web_view(recorded.content, nullptr);
  web_view->shell_loads(app_page());
  // The redirect race: the window has moved on when the old document's message arrives.
  ASSERT_EQ(web_view->page_navigates({.url = application_server()}), NavigationAnswer::proceed);
  EXPECT_EQ(web_view->page_posts(
                {.text = std::string("late"), .document_url = app_page(), .top_frame = true}),
            MessageOutcome::handed_on);
  // The window never loaded this address at the top level. It must reach the sender as given, with
  // top_frame false.
  EXPECT_EQ(web_view->page_posts({.text = std::string("framed"),
                                  .document_url = "https://example.com/frame",
                                  .top_frame = false}),
            MessageOutcome::handed_on);
  ASSERT_EQ(recorded.messages.size(), 2u);
  const framework::PageSender& late = recorded.messages[0].sender;
  EXPECT_EQ(recorded.messages[0].text, "late");
  EXPECT_EQ(late.document_url, app_page());
  EXPECT_TRUE(late.top_frame);
  EXPECT_EQ(late.window_label, "main");
  EXPECT_EQ(late.webview_label, "main");
  // Two documents committed: what the first was promised does not reach the second.
  EXPECT_EQ(late.document, 2u);
  EXPECT_EQ(recorded.messages[1].sender.document_url, "https://example.com/frame");
  EXPECT_FALSE(recorded.messages[1].sender.top_frame);
}

// Unlike the late message above, this one arrives before the new document is committed. The
// two-phase driver changes the shown address, posts the message and only then commits, so the old
// document's number still applies.
TEST(WebViewHost, AMessagePostedOnTheWayOutIsStampedWithTheDocumentThatPostedIt) {
  RecordedContent recorded;
  const auto web_view = drive_web_view(recorded.content, nullptr);
  web_view->shell_loads(app_page());
  const std::string server_page = application_server() + "page";
  // The redirect race: the engine shows the redirect's address while the old document still
  // runs.
  const WebViewDriver::PostedOnTheWay posted = web_view->page_posts_on_its_way(
      {.text = std::string("leaving"), .document_url = app_page(), .top_frame = true},
      {.url = server_page, .is_redirect = true});
  EXPECT_EQ(posted.outcome, MessageOutcome::handed_on);
  // Proves that the race took place: the shown address was already the new one when the message
  // was stamped with the old.
  EXPECT_EQ(posted.shown, server_page);
  EXPECT_EQ(posted.answer, NavigationAnswer::proceed);
  EXPECT_EQ(web_view->current_url(), server_page);
  EXPECT_EQ(web_view->page_posts(
                {.text = std::string("arrived"), .document_url = server_page, .top_frame = true}),
            MessageOutcome::handed_on);
  ASSERT_EQ(recorded.messages.size(), 2u);
  const framework::PageSender& leaving = recorded.messages[0].sender;
  const framework::PageSender& arrived = recorded.messages[1].sender;
  EXPECT_EQ(recorded.messages[0].text, "leaving");
  EXPECT_EQ(leaving.document_url, app_page());
  EXPECT_TRUE(leaving.top_frame);
  EXPECT_EQ(arrived.document_url, server_page);
  // The next document's messages are of another document.
  EXPECT_EQ(arrived.document, leaving.document + 1);
}

// Only the sender is checked here, not the text.
TEST(WebViewHost, AMessageFromASubFrameIsStampedWithTheFramesDocument) {
  RecordedContent recorded;
  const auto web_view = drive_web_view(recorded.content, nullptr);
  web_view->shell_loads(application_server());
  const std::string frame = page_of_the_web() + "frame";
  EXPECT_EQ(web_view->page_posts(
                {.text = std::string("framed"), .document_url = frame, .top_frame = false}),
            MessageOutcome::handed_on);
  // What a sub-frame posts may come without its text (the GTK backend's extension drops it
  // early: no sub-frame is answered); who sent it comes all the same.
  ASSERT_EQ(recorded.messages.size(), 1u);
  EXPECT_EQ(recorded.messages[0].sender.document_url, frame);
  EXPECT_FALSE(recorded.messages[0].sender.top_frame);
  EXPECT_EQ(recorded.messages[0].sender.webview_label, "main");
}

TEST(WebViewHost, AMessageOverTheLimitIsDroppedUnreadAndOneAtItPasses) {
  RecordedContent recorded;
  // Set before the web view is made, so that the limit is in place however the route reads it.
  recorded.content.max_message_bytes = 256;
  const auto web_view = drive_web_view(recorded.content, nullptr);
  web_view->shell_loads(app_page());
  // One byte over 256 is refused and the handler is not called; exactly 256 is handed on below, so
  // the limit itself is allowed.
  EXPECT_EQ(web_view->page_posts(
                {.text = std::string(257, 'x'), .document_url = app_page(), .top_frame = true}),
            MessageOutcome::too_large);
  EXPECT_TRUE(recorded.messages.empty());
  EXPECT_EQ(web_view->page_posts(
                {.text = std::string(256, 'x'), .document_url = app_page(), .top_frame = true}),
            MessageOutcome::handed_on);
  EXPECT_EQ(recorded.messages.size(), 1u);
}

// The handlers are left as constructed, with no on_message. The outcome must say so, rather than
// report the message as handed on.
TEST(WebViewHost, AMessageIsUnheardWithoutAHandler) {
  framework::WebContentHandlers deaf;
  const auto unheard = drive_web_view(deaf, nullptr);
  EXPECT_EQ(unheard->page_posts({.text = std::string("x"), .document_url = app_page()}),
            MessageOutcome::unheard);
}

struct RequestCase {
  std::string url;
  // Compared with the name the handler recorded, so an answer from the other scheme's handler
  // fails the case.
  std::optional<std::string> scheme;  // the handler that answers; none: a 404
};

// Runs all the cases on one web view. It must return void, because a failed ASSERT returns from
// the function; such a failure ends this helper and skips its remaining cases.
void expect_answers(const std::vector<RequestCase>& cases) {
  RecordedContent recorded;
  const auto web_view = drive_web_view(recorded.content, nullptr);
  web_view->shell_loads(app_page());
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.url);
    // Cleared for each case, so that the count of one below refers to this request alone.
    recorded.requests.clear();
    const std::optional<framework::HttpResponse> response =
        web_view->page_requests({.method = "GET", .url = c.url});
    // The answer must have come while the call ran; an unknown scheme also has to be answered, not
    // left waiting.
    ASSERT_TRUE(response);
    if (!c.scheme) {
      EXPECT_EQ(response->status, 404);
      // The 404 is the host's own: no handler of the application saw the request.
      EXPECT_TRUE(recorded.requests.empty());
      continue;
    }
    EXPECT_EQ(response->status, 200);
    ASSERT_EQ(recorded.requests.size(), 1u);
    EXPECT_EQ(recorded.requests[0].scheme, *c.scheme);
    EXPECT_EQ(recorded.requests[0].sender.webview_label, "main");
    // The shell's load is the only commit, and requests don't advance the count, so it is 1 in
    // every case.
    EXPECT_EQ(recorded.requests[0].sender.document, 1u);
  }
}

TEST(WebViewHost, RequestsReachTheirSchemesHandlerWithTheirSender) {
  // The second address has its base in capitals, so the handler must be found regardless of the
  // scheme's case. The path stays as written: %3A is ":" and %7C is "|", which gives
  // plugin:app|version.
  expect_answers({
      {app_page(), std::string(appdef::kAppOriginScheme)},
      {upper(base(appdef::kCommandScheme)) + "plugin%3Aapp%7Cversion",
       std::string(appdef::kCommandScheme)},
  });
}

// Addresses a page's engine would never bring to the shell's schemes.
TEST(WebViewHost, RequestsOnNoSchemeOfTheApplicationGet404) {
  // The last entry has no scheme at all and must still end in a 404.
  expect_answers({
      {"https://example.com/", std::nullopt},
      {"unknown://localhost/", std::nullopt},
      {"not an address", std::nullopt},
  });
}

// The same download is offered twice with only the closing in between, so the change of answer can
// come from nothing else.
TEST(WebViewHost, DownloadsWaitForTheUserUntilTheWindowIsOnItsWayOut) {
  RecordedContent recorded;
  const auto web_view = drive_web_view(recorded.content, nullptr);
  web_view->shell_loads(app_page());
  EXPECT_EQ(web_view->page_offers_download({.url = application_server() + "report.csv"}),
            DownloadAnswer::ask_where_to_save);
  web_view->shell_closes();
  EXPECT_EQ(web_view->page_offers_download({.url = application_server() + "report.csv"}),
            DownloadAnswer::cancel);
}

// The real bridge behind the host, as the bridge plug-in puts it on every web view.
class HostedBridge : public ::testing::Test {
 protected:
  // Runs after all the members are built, so the web view already exists when the bridge gets its
  // pages and commands. No page is loaded until both are in place.
  HostedBridge() {
    bridge.connect_pages(pages);
    // The version "1.0.0" is the mark the tests look for: an answer that contains it was granted,
    // and one without it gave nothing away.
    bridge::add_app_commands(
        bridge, {.name = "Parvane", .version = "1.0.0", .identifier = "com.brevimo.tessory"});
    web_view->shell_loads(app_page());
  }

  // Only the Origin header varies between callers. The key is the one the bridge was set up with,
  // so a refusal in these tests is not due to a wrong key.
  framework::WebRequest version_request(std::string origin) const {
    return {.method = "POST",
            .url = base(appdef::kCommandScheme) + "plugin%3Aapp%7Cversion",
            .headers = {{"Content-Type", "application/json"},
                        {std::string(bridge::names::kCallbackHeader), "11"},
                        {std::string(bridge::names::kErrorHeader), "12"},
                        {std::string(bridge::names::kInvokeKeyHeader),
                         std::string(bridge::testing::kTestKey)},
                        {"Origin", std::move(origin)}},
            .body = "{}"};
  }

  static std::string version_message() {
    return bridge::testing::BridgeFixture::message_members("plugin:app|version").dump();
  }

  // Looks for a part of a line, so the tests don't depend on what else the bridge writes around
  // it.
  bool some_error_line_has(std::string_view text) const {
    return std::ranges::any_of(
        error_lines, [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  // The order of the members from here on matters. They are built downwards and destroyed upwards,
  // so each one outlives those below that use it.
  std::shared_ptr<bridge::testing::RecordingPageHost> pages =
      std::make_shared<bridge::testing::RecordingPageHost>();
  std::vector<std::string> error_lines;
  // The error output writes to error_lines through `this`, so that list has to be declared before
  // the bridge.
  bridge::Bridge bridge{bridge::BridgeSettings{
      .permissions = appdef::shipped_permission_set(),
      .platform = engine_platform(),
      .invoke_key = bridge::InvokeKey::from_text(std::string(bridge::testing::kTestKey)),
      .error_output = [this](std::string_view line) { error_lines.emplace_back(line); },
  }};
  // Built over the bridge and referred to by the web view, so it stands between the two.
  framework::WebContentHandlers content = bridge::bridge_web_content(
      bridge, {.assets = std::make_shared<const appdef::AssetTable>(appdef::AssetTable::shipped()),
               .freeze_prototype = false});
  // With no policy, a stopped navigation in these tests can come only from the host's check of the
  // schemes.
  std::unique_ptr<WebViewDriver> web_view = drive_web_view(content, nullptr);
};

TEST_F(HostedBridge, TheApplicationOriginIsServedFromTheAssets) {
  const std::optional<framework::HttpResponse> response =
      web_view->page_requests({.method = "GET", .url = app_page()});
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_TRUE(response->body.starts_with("<!doctype html>")) << response->body.substr(0, 40);
}

// The window shows the application's page for both requests, so the different outcomes follow from
// the Origin header and not from the page shown.
TEST_F(HostedBridge, ACommandRequestIsAnsweredForTheApplicationOriginAndRefusedToTheServer) {
  const std::optional<framework::HttpResponse> granted =
      web_view->page_requests(version_request(engine_platform().app_origin()));
  ASSERT_TRUE(granted);
  EXPECT_EQ(granted->status, 200);
  EXPECT_NE(granted->body.find("1.0.0"), std::string::npos) << granted->body;

  const std::optional<framework::HttpResponse> refused = web_view->page_requests(
      version_request(application_server().substr(0, application_server().size() - 1)));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->body.find("1.0.0"), std::string::npos);
  EXPECT_NE(refused->body.find("Command plugin:app|version not allowed by ACL"), std::string::npos)
      << refused->body;
  EXPECT_TRUE(some_error_line_has(
      "refused bridge command \"plugin:app|version\" from remote content in window \"main\""));
}

// Both directions are tried with the same text, so only the document's address can decide. Judging
// by the shown page would swap the two results.
TEST_F(HostedBridge, AMessageIsJudgedByTheDocumentThatPostedIt) {
  // The old document of the application origin posts while the window shows the server's page:
  // it is answered as the application.
  ASSERT_EQ(web_view->page_navigates({.url = application_server()}), NavigationAnswer::proceed);
  EXPECT_EQ(web_view->page_posts(
                {.text = version_message(), .document_url = app_page(), .top_frame = true}),
            MessageOutcome::handed_on);
  std::vector<std::string> scripts = pages->take_scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("1.0.0"), std::string::npos) << scripts[0];

  // The server's page, posting while the window still shows the application, is not.
  web_view->shell_loads(app_page());
  EXPECT_EQ(
      web_view->page_posts(
          {.text = version_message(), .document_url = application_server(), .top_frame = true}),
      MessageOutcome::handed_on);
  // The scripts taken above must be gone from the list, or the count of one would fail here.
  scripts = pages->take_scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].find("1.0.0"), std::string::npos);
  EXPECT_NE(scripts[0].find("not allowed by ACL"), std::string::npos) << scripts[0];
}

// Text and address are those of a message that gets an answer from the top frame. The host hands
// it on all the same; it is the bridge that drops it and logs a line.
TEST_F(HostedBridge, ASubFrameOfTheApplicationOriginGetsNoAnswer) {
  EXPECT_EQ(web_view->page_posts(
                {.text = version_message(), .document_url = app_page(), .top_frame = false}),
            MessageOutcome::handed_on);
  EXPECT_TRUE(pages->take_scripts().empty());
  EXPECT_TRUE(some_error_line_has("dropped a bridge message from a sub-frame in window \"main\""));
}

// The host's stamping during a move, checked through to the permission decision: the same command
// is granted before the commit and refused after it.
TEST_F(HostedBridge, AMessagePostedOnTheWayOutIsJudgedByTheDocumentThatPostedIt) {
  const std::string server_page = application_server() + "page";
  // The application's document posts while the window already shows the server's page: it is
  // answered as the application.
  const WebViewDriver::PostedOnTheWay posted = web_view->page_posts_on_its_way(
      {.text = version_message(), .document_url = app_page(), .top_frame = true},
      {.url = server_page, .is_redirect = true});
  EXPECT_EQ(posted.outcome, MessageOutcome::handed_on);
  EXPECT_EQ(posted.shown, server_page);
  std::vector<std::string> scripts = pages->take_scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("1.0.0"), std::string::npos) << scripts[0];

  // The server's document, once there, is not.
  EXPECT_EQ(web_view->page_posts(
                {.text = version_message(), .document_url = server_page, .top_frame = true}),
            MessageOutcome::handed_on);
  scripts = pages->take_scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].find("1.0.0"), std::string::npos);
  EXPECT_NE(scripts[0].find("not allowed by ACL"), std::string::npos) << scripts[0];
}

TEST_F(HostedBridge, TheBridgesSizeLimitIsTheHostsAndAMessageOverItNeverReachesTheBridge) {
  std::string text = version_message();
  // Inserted before the closing brace, so the message stays well-formed JSON and only its size can
  // be at fault: {"a":1} would become {"a":1,"pad":"xxx"}. The padding alone is as long as the
  // limit, so the whole is over it.
  text.insert(text.size() - 1, ",\"pad\":\"" + std::string(content.max_message_bytes, 'x') + "\"");
  EXPECT_EQ(web_view->page_posts(
                {.text = std::move(text), .document_url = app_page(), .top_frame = true}),
            MessageOutcome::too_large);
  EXPECT_TRUE(pages->take_scripts().empty());
  // The drop is told only by the outcome; the bridge logs no line for it.
  EXPECT_TRUE(error_lines.empty());
}

TEST_F(HostedBridge, RefusedNavigationsGoToTheBridgesRefusalLog) {
  // The page has to leave the application origin first, since a move within that origin is not one
  // the host's check refuses.
  ASSERT_EQ(web_view->page_navigates({.url = application_server()}), NavigationAnswer::proceed);
  EXPECT_EQ(web_view->page_navigates({.url = app_page()}), NavigationAnswer::stop);
  // The line the host wrote must arrive, wording included, in the same error output as the
  // bridge's own refusals.
  EXPECT_TRUE(some_error_line_has(refusal_into(app_page())));
}

}  // namespace
}  // namespace parvane::testing
