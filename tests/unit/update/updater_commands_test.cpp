// The updater's commands as a page reaches them: through the real bridge, against loopback feed
// and file servers, with packages signed by the minisign tool.
#include "update/updater_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "support/child_process.hpp"
#include "support/minisign_keys.hpp"
#include "unit/bridge/bridge_fixture.hpp"
#include "update/http_client.hpp"
#include "update/verified_package.hpp"
#include "update_test_fixture.hpp"

namespace parvane::update {
namespace {

using bridge::Json;
using bridge::ResourceId;
using bridge::testing::BridgeFixture;
using bridge::testing::kAppOrigin;
using bridge::testing::kServerOrigin;
using ::testing::ElementsAre;
using ::testing::StartsWith;
namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Far longer than any answer takes; only a command that waits on a stalled one would need it.
constexpr milliseconds kLiveness{10000};

// The start of each script a channel sends to the page; event_script and end_script complete it.
const std::string kBridge = "window." + std::string(bridge::names::kBridgeObject);

// A headers argument with one [name, value] pair.
Json pairs(const std::string& name, const std::string& value) {
  // The arrays are spelled out because the JSON library reads a braced list of pairs that begin
  // with a string as an object, which would give {name: value} instead of a list of pairs.
  return Json::array({Json::array({name, value})});
}

// The status comes from a response header and the value from the body. A check that finds no
// update is "ok" with a null value.
struct Answer {
  std::string status;  // "ok" or "error"
  Json value;
};

// An answer that comes from a command's own thread, some time later.
class AwaitedAnswer {
 public:
  bridge::HttpResponder responder() {
    // The responder holds the state itself, not this object, so an answer may arrive after the
    // AwaitedAnswer was copied or destroyed.
    return bridge::HttpResponder([state = state_](bridge::HttpResponse response) {
      const std::lock_guard lock(state->mutex);
      state->response = std::move(response);
      state->arrived.notify_all();
    });
  }
  // The answer, or nothing when none came within `bound`.
  std::optional<Answer> wait(std::chrono::milliseconds bound) const {
    std::unique_lock lock(state_->mutex);
    // The predicate is tested before any waiting, so an answer that came earlier is not missed and
    // a spurious wakeup is not taken for one. With a bound of zero this only asks whether an
    // answer is there.
    if (!state_->arrived.wait_for(lock, bound, [&] { return state_->response.has_value(); })) {
      return std::nullopt;
    }
    // Reads the response without taking it, so wait may be called again. It relies on each answer
    // carrying the status header.
    return Answer{std::string(*state_->response->header(bridge::names::kResponseStatusHeader)),
                  Json::parse(state_->response->body)};
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<bridge::HttpResponse> response;
  };
  // Shared between copies: the one a test keeps in a vector sees the answer given to the responder
  // of the original.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Runs the commands behind a real bridge, with one HTTPS server for the feed and one for the
// package. A check fetches the feed and stores an update in the page's table, a download stores a
// package beside it, and an install hands a successor to end_with, which keeps it instead of
// ending the process.
class UpdaterCommandsTest : public UpdateNetworkTest {
 protected:
  UpdaterCommandsTest() {
    UpdaterContext context = windows_context();
    // Takes the place of the application's loop. Returning false says that the application is
    // already ending, which the install command reports to the page as an error.
    context.end_with = [this](framework::Successor installer) {
      if (!ending_accepted) {
        return false;
      }
      // Kept, as the loop keeps its successor until the process ends.
      endings.push_back(std::move(installer));
      return true;
    };
    // Downloads get a folder to themselves, so files_left counts nothing but what they wrote.
    context.temp_folder = downloads.path();
    UpdaterSettings settings = settings_for({feed.url("/feed")});
    settings.pubkey = keys.pubkey_base64();
    commands = std::make_unique<UpdaterCommands>(settings, context);
    commands->add_to(page.bridge.commands());
    serve_feed("1.2.0");
    serve_package(kPackage);
  }
  // The commands' workers go before the bridge they answer through.
  ~UpdaterCommandsTest() override { commands.reset(); }

  void serve_feed(const std::string& version, int status = 200) {
    // The signature is copied into the document here. A later change to `signature` reaches a page
    // only after the feed is served again and checked again.
    const Json document = {
        {"version", version},
        {"notes", "Fixes"},
        {"pub_date", "2024-05-01T12:30:00Z"},
        {"platforms",
         {{"windows-x86_64", {{"signature", signature}, {"url", files.url("/package")}}}}}};
    // Kept so that a test can compare the whole document with the rawJson member of a check's
    // answer.
    served_feed = document;
    feed.answer("/feed", {.status = status, .body = document.dump()});
  }
  // Serves `bytes` signed with `signed_bytes`' signature (the same bytes unless a test forges).
  void serve_package(const std::string& bytes, const std::string& signed_bytes = "") {
    // An empty `signed_bytes` means an honest package. Different bytes give a signature that is
    // valid in itself but belongs to other content, so verification must fail.
    signature = keys.sign(signed_bytes.empty() ? bytes : signed_bytes);
    files.answer("/package", {.body = bytes, .content_type = "application/octet-stream"});
    // The new signature travels in the feed, so the feed has to follow each change of the package.
    // This also puts the version back to 1.2.0 and the status to 200.
    serve_feed("1.2.0");
  }

  // Calls `plugin:updater|<command>` and waits for its answer.
  Answer call(const std::string& command, const Json& arguments,
              std::string_view origin = kAppOrigin) {
    bridge::testing::ResponseSlot slot;
    // The command's name is percent-encoded as in a request's path: %3A is the colon and %7C the
    // bar of `plugin:updater|check`.
    page.bridge.serve_bridge_request(
        BridgeFixture::request("plugin%3Aupdater%7C" + command, arguments.dump(), origin),
        slot.responder());
    // Commands answer from their own threads, so the slot is read only after they have come to
    // rest. A stalled download would hold this up, which is why tests with one use start instead.
    commands->wait_idle();
    if (!slot.response) {
      // The fatal assertions of GoogleTest return without a value and cannot stand in a function
      // that returns an Answer. The failure is recorded and an empty answer returned.
      ADD_FAILURE() << command << " did not answer";
      return {};
    }
    return {std::string(*slot.response->header(bridge::names::kResponseStatusHeader)),
            Json::parse(slot.response->body)};
  }

  // Calls `plugin:updater|<command>` without waiting for its answer.
  AwaitedAnswer start(const std::string& command, const Json& arguments) {
    AwaitedAnswer answer;
    page.bridge.serve_bridge_request(
        BridgeFixture::request("plugin%3Aupdater%7C" + command, arguments.dump(), kAppOrigin),
        answer.responder());
    // The returned object shares its state with the responder already given to the bridge, so an
    // answer that arrives before the return is kept too.
    return answer;
  }

  // The files and folders downloads have left in their temporary folder.
  std::size_t files_left() const {
    std::size_t count = 0;
    // Folders count as well as files: one download leaves 2, its update folder and the package
    // inside.
    for (auto it = fs::recursive_directory_iterator(downloads.path());
         it != fs::recursive_directory_iterator(); ++it) {
      ++count;
    }
    return count;
  }

  // Serves the package one byte a second: a download of it stalls.
  void stall_package() {
    // The package has 20 bytes, so the body takes about 20 seconds, twice kLiveness. A command
    // that had to wait for it would miss its bound.
    files.answer("/package", {.body = kPackage, .byte_interval = std::chrono::seconds(1)});
  }

  ResourceId check_rid(const Json& arguments = Json::object()) {
    const Answer answer = call("check", arguments);
    EXPECT_EQ(answer.status, "ok") << answer.value;
    // A failed check, or one without an update, gives 0 here after the failed expectation, and the
    // test goes on with that id.
    return answer.value.is_object() ? answer.value["rid"].get<ResourceId>() : 0;
  }

  std::shared_ptr<bridge::ResourceTable> table() {
    // "main" is the label of the web view whose requests the fixture sends; ending that web view
    // ends this table's contents too.
    return page.bridge.services().resources.of("main");
  }

  static std::string event_script(int index, const std::string& json) {
    // The 5 is the callback id from the `__CHANNEL__:5` that the tests pass as onEvent. Indexes
    // start at 0 and give the order of the messages.
    return kBridge + ".runCallback(5, { message: " + json + ", index: " + std::to_string(index) +
           " })";
  }
  static std::string end_script(int count) {
    // The end message takes the next free index, which equals the number of events sent: after
    // events 0, 1 and 2 it is 3.
    return kBridge + ".runCallback(5, { end: true, index: " + std::to_string(count) + " })";
  }

  // The leading MZ lets the install step take these bytes for an executable; without it the
  // package would be refused as an unknown format.
  static inline const std::string kPackage = "MZ a small installer";
  testing::TempDir dir;
  testing::TempDir downloads;
  testing::MinisignKeys keys{dir / "keys"};
  std::string signature;
  Json served_feed;
  // HTTPS, trusted through the test CA.
  testing::HttpTestServer feed{loopback_certificate()};
  testing::HttpTestServer files{loopback_certificate()};
  BridgeFixture page;
  // Read by end_with at each install, so a test can switch it between two calls. It and `endings`
  // are declared before `commands`, whose callback uses both.
  bool ending_accepted = true;
  std::vector<framework::Successor> endings;
  std::unique_ptr<UpdaterCommands> commands;
};

TEST_F(UpdaterCommandsTest, ACheckWithoutArgumentsStoresTheUpdateAndAnswersItsMetadataInOrder) {
  const Answer answer = call("check", Json::object());
  ASSERT_EQ(answer.status, "ok") << answer.value;
  std::vector<std::string> members;
  // The names are collected in the order the answer gives them, and ElementsAre compares that
  // order as well.
  for (const auto& [key, value] : answer.value.items()) {
    members.push_back(key);
  }
  EXPECT_THAT(members, ElementsAre("rid", "currentVersion", "version", "date", "body", "rawJson"));
  EXPECT_EQ(answer.value["currentVersion"], "1.0.0");
  EXPECT_EQ(answer.value["version"], "1.2.0");
  EXPECT_EQ(answer.value["date"], "2024-05-01T12:30:00Z");
  EXPECT_EQ(answer.value["body"], "Fixes");
  EXPECT_EQ(answer.value["rawJson"], served_feed);

  const auto stored = table()->get<PendingUpdate>(answer.value["rid"].get<ResourceId>());
  ASSERT_NE(stored, nullptr);
  // The target is the bare system name, although the feed's platform key is windows-x86_64.
  EXPECT_EQ(stored->target, "windows");
  EXPECT_TRUE(stored->headers.entries().empty());
  EXPECT_FALSE(stored->proxy);
  EXPECT_FALSE(stored->timeout);
  // The defaults: no header but the check's own Accept.
  ASSERT_EQ(feed.requests().size(), 1u);
  EXPECT_THAT(feed.requests()[0].header("Accept"), ElementsAre("application/json"));
}

TEST_F(UpdaterCommandsTest, TwoChecksStoreTwoUpdatesUnderDifferentIds) {
  const ResourceId first = check_rid();
  const ResourceId second = check_rid();
  // Both checks find the same version, yet each stores an object of its own; nothing is reused or
  // replaced.
  EXPECT_NE(first, second);
  EXPECT_EQ(table()->size(), 2u);
}

TEST_F(UpdaterCommandsTest, ACheckWithoutAnUpdateOrWithAFailureStoresNothing) {
  // The version offered equals the running 1.0.0, so there is nothing to update to: a success with
  // null, not an error.
  serve_feed("1.0.0");
  EXPECT_EQ(call("check", Json::object()).value, Json(nullptr));
  // The body is still a valid feed offering a newer version, so the status 500 alone makes the
  // check fail.
  serve_feed("1.2.0", 500);
  const Answer failed = call("check", Json::object());
  EXPECT_EQ(failed.status, "error");
  EXPECT_EQ(failed.value, "Could not fetch a valid release JSON from the remote");
  EXPECT_EQ(table()->size(), 0u);
}

TEST_F(UpdaterCommandsTest, ArgumentsOfTheWrongShapeAreRefusedWithTheirTexts) {
  // The download cases name id 1 although the table is empty, and still get the error about
  // onEvent or timeout: arguments are read before the id is looked up. A string of the wrong form
  // and a value that is no string have different texts.
  const struct {
    std::string command;
    Json arguments;
    std::string text;  // the whole text, or its start where the JSON reader supplies the rest
  } cases[] = {
      {"check",
       {{"timeout", -5}},
       "invalid args `timeout` for command `check`: expected an unsigned 64-bit integer, got -5"},
      {"check", {{"headers", {{"Accept"}}}}, "invalid args `headers` for command `check`: "},
      {"check",
       {{"allowDowngrades", "yes"}},
       "invalid args `allowDowngrades` for command `check`: "},
      {"check", {{"headers", pairs("Bad Name", "x")}}, "invalid HTTP header name"},
      {"download", Json::object(), "command download missing required key rid"},
      {"download", {{"rid", 1}}, "command download missing required key onEvent"},
      {"download",
       {{"rid", 1}, {"onEvent", "5"}},
       "invalid channel value `5`, expected a string in the `__CHANNEL__:ID` format"},
      {"download",
       {{"rid", 1}, {"onEvent", 5}},
       "invalid args `onEvent` for command `download`: expected a string in the "
       "`__CHANNEL__:ID` format, got 5"},
      {"download",
       {{"rid", 1}, {"onEvent", {{"id", 5}}}},
       "invalid args `onEvent` for command `download`: expected a string in the "
       "`__CHANNEL__:ID` format, got {\"id\":5}"},
      {"download",
       {{"rid", 1}, {"onEvent", "__CHANNEL__:5"}, {"timeout", "soon"}},
       "invalid args `timeout` for command `download`: "},
      {"download_and_install",
       {{"onEvent", "__CHANNEL__:5"}},
       "command download_and_install missing required key rid"},
      {"install", {{"updateRid", 1}}, "command install missing required key bytesRid"},
  };
  for (const auto& c : cases) {
    const Answer answer = call(c.command, c.arguments);
    EXPECT_EQ(answer.status, "error") << c.command << " " << c.arguments;
    ASSERT_TRUE(answer.value.is_string()) << answer.value;
    EXPECT_THAT(answer.value.get<std::string>(), StartsWith(c.text)) << c.arguments;
  }
  // A refusal leaves no trace: nothing stored, no script sent to the page and no request for the
  // package.
  EXPECT_EQ(table()->size(), 0u);
  EXPECT_TRUE(page.pages->take().empty());
  EXPECT_TRUE(files.requests().empty());
}

TEST_F(UpdaterCommandsTest, ADownloadWithAStaleOrUnknownIdFailsAndSendsNoEvents) {
  const ResourceId rid = check_rid();
  ASSERT_TRUE(table()->close(rid));
  // The first id was valid until it was closed, the second was not handed out in this test. Both
  // get the same text, and neither download reaches the file server.
  for (const ResourceId id : {rid, rid + 1}) {
    const Answer answer = call("download", {{"rid", id}, {"onEvent", "__CHANNEL__:5"}});
    EXPECT_EQ(answer.status, "error");
    EXPECT_EQ(answer.value, "The resource id " + std::to_string(id) + " is invalid.");
  }
  EXPECT_TRUE(page.pages->take().empty());
  EXPECT_TRUE(files.requests().empty());
}

TEST_F(UpdaterCommandsTest, ADownloadSendsItsEventsInOrderThenEndsTheChannelAndStoresThePackage) {
  const ResourceId rid = check_rid();
  const Answer answer = call("download", {{"rid", rid}, {"onEvent", "__CHANNEL__:5"}});
  ASSERT_EQ(answer.status, "ok") << answer.value;
  const std::string length = std::to_string(kPackage.size());
  // The 20 bytes arrive as one chunk, so both the content length and the single progress event say
  // 20.
  EXPECT_THAT(
      page.pages->take_scripts(),
      ElementsAre(event_script(0, R"({"event":"Started","data":{"contentLength":)" + length + "}}"),
                  event_script(1, R"({"event":"Progress","data":{"chunkLength":)" + length + "}}"),
                  event_script(2, R"({"event":"Finished"})"), end_script(3)));
  const auto package = table()->get<VerifiedPackage>(answer.value.get<ResourceId>());
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(testing::read_text(package->path()), kPackage);
  // Downloading does not use up the update: its id stays valid for the install, which needs both
  // objects.
  EXPECT_NE(table()->get<PendingUpdate>(rid), nullptr);
}

TEST_F(UpdaterCommandsTest, ADownloadsOwnHeadersAndTimeoutNeverChangeTheStoredUpdate) {
  const ResourceId rid = check_rid({{"headers", pairs("X-Channel", "beta")}});
  // Headers given to a download replace those of the check and are not merged with them: the first
  // request below carries X-Token but no X-Channel.
  const Answer own = call("download", {{"rid", rid},
                                       {"onEvent", "__CHANNEL__:5"},
                                       {"headers", pairs("X-Token", "one")},
                                       {"timeout", 60000}});
  ASSERT_EQ(own.status, "ok") << own.value;
  const Answer plain = call("download", {{"rid", rid}, {"onEvent", "__CHANNEL__:5"}});
  ASSERT_EQ(plain.status, "ok") << plain.value;
  EXPECT_NE(own.value, plain.value);

  const std::vector<testing::SeenRequest> seen = files.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_THAT(seen[0].header("X-Token"), ElementsAre("one"));
  EXPECT_TRUE(seen[0].header("X-Channel").empty());
  EXPECT_TRUE(seen[1].header("X-Token").empty());
  // Without headers of its own, the second download falls back to those stored by the check, and
  // nothing of the first download's has leaked into them.
  EXPECT_THAT(seen[1].header("X-Channel"), ElementsAre("beta"));
  const auto stored = table()->get<PendingUpdate>(rid);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->headers.entries(), (HeaderPairs{{"X-Channel", "beta"}}));
  EXPECT_FALSE(stored->timeout);
}

TEST_F(UpdaterCommandsTest, AFailedDownloadOrInstallLeavesTheTableAsItWas) {
  // The feed carries the signature of the genuine bytes while the file server sends the tampered
  // ones.
  serve_package("MZ tampered installer", "MZ genuine installer");
  const ResourceId rid = check_rid();
  const Answer forged = call("download", {{"rid", rid}, {"onEvent", "__CHANNEL__:5"}});
  EXPECT_EQ(forged.value, "The signature verification failed");
  // The page heard the whole download before the verdict.
  const std::vector<std::string> scripts = page.pages->take_scripts();
  // Three events and the end of the channel. "Finished" therefore says only that the transfer is
  // over, not that the package was accepted.
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_EQ(scripts[2], event_script(2, R"({"event":"Finished"})"));
  EXPECT_EQ(table()->size(), 1u);

  // Signed, but no installer the shell knows.
  serve_package("not an installer");
  // A new check is needed because the stored update still holds the signature of the earlier
  // package.
  const ResourceId signed_rid = check_rid();
  const Answer direct =
      call("download_and_install", {{"rid", signed_rid}, {"onEvent", "__CHANNEL__:5"}});
  EXPECT_EQ(direct.value, "invalid updater binary format");
  // The two updates of the two checks. The package that download_and_install fetched is not stored
  // when its install fails.
  EXPECT_EQ(table()->size(), 2u);

  const Answer kept = call("download", {{"rid", signed_rid}, {"onEvent", "__CHANNEL__:5"}});
  ASSERT_EQ(kept.status, "ok") << kept.value;
  const ResourceId bytes = kept.value.get<ResourceId>();
  // Twice, because a failed install must leave both objects in place: had the first attempt
  // removed one, the second would name an invalid resource id instead.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(call("install", {{"updateRid", signed_rid}, {"bytesRid", bytes}}).value,
              "invalid updater binary format");
  }
  // Two updates and the one package that the plain download stored.
  EXPECT_EQ(table()->size(), 3u);
  EXPECT_TRUE(endings.empty());
}

TEST_F(UpdaterCommandsTest,
       AnInstallEndsTheApplicationToStartTheInstallerAndLeavesThePageUnanswered) {
  const ResourceId rid = check_rid();
  const Answer downloaded = call("download", {{"rid", rid}, {"onEvent", "__CHANNEL__:5"}});
  ASSERT_EQ(downloaded.status, "ok") << downloaded.value;
  const Json install = {{"updateRid", rid}, {"bytesRid", downloaded.value}};

  // An application that is ending already starts no installer; the page hears why and may try
  // again with the same objects.
  ending_accepted = false;
  const Answer refused = call("install", install);
  EXPECT_EQ(refused.status, "error");
  EXPECT_EQ(refused.value, "The update was not installed: the application is ending already");
  EXPECT_EQ(table()->size(), 2u);

  ending_accepted = true;
  // A successful install is left unanswered, which call would report as a failure, so the test
  // uses start.
  AwaitedAnswer pending = start("install", install);
  commands->wait_idle();
  ASSERT_EQ(endings.size(), 1u);
  EXPECT_EQ(endings.front().name, "the installer");
  // The commands are idle by now, so asking once without waiting is enough to show that no answer
  // was given.
  EXPECT_FALSE(pending.wait(std::chrono::milliseconds(0)));
  // The same for a download that goes straight on to install.
  AwaitedAnswer direct =
      start("download_and_install", {{"rid", rid}, {"onEvent", "__CHANNEL__:5"}});
  commands->wait_idle();
  EXPECT_EQ(endings.size(), 2u);
  EXPECT_FALSE(direct.wait(std::chrono::milliseconds(0)));
}

TEST_F(UpdaterCommandsTest, InstallNamesTheIdThatHoldsNoObjectOfItsKind) {
  const ResourceId rid = check_rid();
  const Answer downloaded = call("download", {{"rid", rid}, {"onEvent", "__CHANNEL__:5"}});
  ASSERT_EQ(downloaded.status, "ok") << downloaded.value;
  const ResourceId bytes = downloaded.value.get<ResourceId>();
  const auto invalid = [](ResourceId id) {
    return Json("The resource id " + std::to_string(id) + " is invalid.");
  };
  // The id exists but holds a package where an update is wanted. A lookup goes by kind as well as
  // by id, and the wrong kind reads like an unknown id.
  EXPECT_EQ(call("install", {{"updateRid", bytes}, {"bytesRid", bytes}}).value, invalid(bytes));
  // Here updateRid is right, so the text must name the id passed as bytesRid.
  EXPECT_EQ(call("install", {{"updateRid", rid}, {"bytesRid", rid}}).value, invalid(rid));
  EXPECT_EQ(call("download", {{"rid", bytes}, {"onEvent", "__CHANNEL__:5"}}).value, invalid(bytes));
  EXPECT_EQ(table()->size(), 2u);
}

TEST_F(UpdaterCommandsTest, StalledDownloadsHoldUpNoOtherCommandAndTransfersAreBoundedPerPage) {
  const ResourceId rid = check_rid();
  stall_package();
  const Json download = {{"rid", rid}, {"onEvent", "__CHANNEL__:5"}};
  const AwaitedAnswer first = start("download", download);
  const AwaitedAnswer second = start("download", download);
  // Both requests have reached the file server before the check starts, so the check really runs
  // beside two stalled transfers.
  ASSERT_TRUE(testing::wait_until([&] { return files.requests().size() == 2; }, kLiveness));

  const Clock::time_point asked = Clock::now();
  const std::optional<Answer> checked = start("check", Json::object()).wait(kLiveness);
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - asked);
  ASSERT_TRUE(checked) << "a check waited on the stalled downloads";
  EXPECT_EQ(checked->status, "ok") << checked->value;
  std::cout << "a check beside two stalled downloads answered in " << took.count() << " ms\n";

  // Two more may run; past four, the page hears why at once.
  const AwaitedAnswer third = start("download", download);
  const AwaitedAnswer fourth = start("check", Json::object());
  // Checks and downloads share one limit of four for a page. The refusal has to arrive while the
  // others still run, so it cannot have waited for a free place.
  const std::optional<Answer> refused = start("download", download).wait(kLiveness);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->value,
            "Too many updater transfers are running for this page: at most 4 checks and "
            "downloads at once");
  EXPECT_FALSE(first.wait(milliseconds(0)));
  EXPECT_FALSE(second.wait(milliseconds(0)));
  // Ending the commands stops what still runs: nothing is left of the stalled downloads.
  commands.reset();
  // Asked without waiting: once the commands are gone, the stopped download must already have had
  // its answer.
  EXPECT_TRUE(first.wait(milliseconds(0)));
  EXPECT_EQ(files_left(), 0u);
}

TEST_F(UpdaterCommandsTest, StalledDownloadsFailAfterTheIdleLimitAndFreeThePagesTransfers) {
  const ResourceId rid = check_rid();
  // Headers, then never a byte of the body.
  files.answer("/package", {.body = kPackage,
                            .content_type = "application/octet-stream",
                            .byte_interval = std::chrono::minutes(10)});
  const Json download = {{"rid", rid}, {"onEvent", "__CHANNEL__:5"}};
  std::vector<AwaitedAnswer> stalled;
  for (int i = 0; i < 4; ++i) {
    stalled.push_back(start("download", download));
  }
  ASSERT_TRUE(testing::wait_until([&] { return files.requests().size() == 4; }, kLiveness));
  // Four downloads fill the page's limit, so even a check, which never touches the stalled server,
  // is refused.
  const std::optional<Answer> refused = start("check", Json::object()).wait(kLiveness);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->value,
            "Too many updater transfers are running for this page: at most 4 checks and "
            "downloads at once");

  for (const AwaitedAnswer& answer : stalled) {
    // The idle limit plus 30 seconds to spare, as kLiveness is 10 seconds.
    const std::optional<Answer> failed = answer.wait(kTransferIdleLimit + kLiveness * 3);
    ASSERT_TRUE(failed) << "a stalled download held its transfer past the idle limit";
    EXPECT_EQ(failed->value, "error sending request for url (" + files.url("/package") + ")");
  }
  EXPECT_EQ(files_left(), 0u);
  // The page's transfers are free again.
  serve_package(kPackage);
  // Succeeds only if the failed downloads gave their places back. The update stored at the start
  // still serves, since the package and its key are unchanged.
  const std::optional<Answer> next = start("download", download).wait(kLiveness);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->status, "ok") << next->value;
}

TEST_F(UpdaterCommandsTest, AnEndedWebViewStopsItsTransfersAndRemovesItsFiles) {
  const ResourceId rid = check_rid();
  const Json download = {{"rid", rid}, {"onEvent", "__CHANNEL__:5"}};
  // This download completes, so the table holds a stored package when the web view ends, next to
  // the transfer that is still running.
  ASSERT_EQ(call("download", download).status, "ok");
  EXPECT_GT(files_left(), 0u);
  stall_package();
  const AwaitedAnswer stalled = start("download", download);
  // The stalled download has begun writing its file.
  ASSERT_TRUE(testing::wait_until([&] { return files_left() >= 4; }, kLiveness));

  const Clock::time_point ended = Clock::now();
  // Has to clear both kinds of leftover: the files of the package in the page's table and those of
  // the unfinished download. The removal may end after this call returns, so the test polls for
  // it.
  page.bridge.webview_destroyed("main");
  ASSERT_TRUE(testing::wait_until([&] { return files_left() == 0; }, kLiveness));
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - ended);
  std::cout << "the ended web view's files were gone in " << took.count() << " ms\n";
  const std::optional<Answer> answer = stalled.wait(kLiveness);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, "error");
}

TEST_F(UpdaterCommandsTest, ThePagesOfTheLocalServerMayCallNoneOfThem) {
  const ResourceId rid = check_rid();
  // One object holds the keys of all four commands, so none of them can be refused for a missing
  // argument and the access rule alone decides.
  const Json arguments = {
      {"rid", rid}, {"onEvent", "__CHANNEL__:5"}, {"updateRid", rid}, {"bytesRid", rid}};
  for (const std::string command : {"check", "download", "install", "download_and_install"}) {
    const Answer answer = call(command, arguments, kServerOrigin);
    EXPECT_EQ(answer.status, "error");
    EXPECT_EQ(answer.value, "Command plugin:updater|" + command + " not allowed by ACL");
  }
  // The one request is from check_rid, made with the application's own origin. The refused check
  // never reached the feed.
  EXPECT_EQ(feed.requests().size(), 1u);
  EXPECT_TRUE(files.requests().empty());
  EXPECT_TRUE(page.pages->take().empty());
  EXPECT_EQ(table()->size(), 1u);
}

}  // namespace
}  // namespace parvane::update
