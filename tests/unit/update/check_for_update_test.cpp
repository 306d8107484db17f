/*
 * Runs the update check against local HTTP servers and compares its result, the requests it sent
 * and, in places, its memory use or duration with fixed expectations. A test first sets the
 * answers on its servers and adjusts the context or the settings, then starts the check. The
 * outcome is an update, no update or an error, and many tests fold the three into one string so
 * that a single comparison covers them. Endpoints are tried in order, so the requests the second
 * server has seen tell where the check stopped.
 */
#include "update/check_for_update.hpp"

#include <gtest/gtest.h>

#include "platform/os.hpp"
#include "support/loopback_listener.hpp"
#include "support/peak_memory.hpp"
#include "update/http_client.hpp"
#include "update/update_limits.hpp"
#include "update_test_fixture.hpp"

namespace parvane::update {
namespace {

using testing::HttpTestServer;
using testing::TestResponse;

// Holds what the tests share: two servers with certificates and a context for a Windows copy. The
// context is a plain member that a test may change before the check. Tests that need other
// settings than settings_for gives call check_for_update themselves.
class CheckForUpdate : public UpdateNetworkTest {
 protected:
  // An address where nothing listens: the port was free a moment ago and nobody took it.
  static std::string unreachable_url() {
    // Each call probes anew and may give another port, so a test that needs the address again, say
    // for the error text, has to keep the string.
    return "http://127.0.0.1:" + std::to_string(os::probe_free_loopback_port().value()) +
           "/latest.json";
  }

  Result<std::optional<PendingUpdate>> check(const std::vector<std::string>& endpoints,
                                             const CheckOptions& options = {}) {
    return check_for_update(settings_for(endpoints), context, options);
  }

  // Reduces a result to one string: "(update)", "(no update)" or the error's message. The brackets
  // keep the two successes apart from error texts. Causes are not part of message(), so tests
  // about them look at the error itself.
  std::string error_of(const std::vector<std::string>& endpoints,
                       const CheckOptions& options = {}) {
    const auto result = check(endpoints, options);
    if (result.ok()) {
      return result->has_value() ? "(update)" : "(no update)";
    }
    return result.error().message();
  }

  UpdaterContext context = windows_context();
  // The two servers listen on different ports, which makes them different origins for redirects.
  // Their certificate has to hold for `localhost` as well as for the loopback address, since a
  // redirect test uses both names.
  HttpTestServer first{loopback_certificate()};
  HttpTestServer second{loopback_certificate()};
};

TEST_F(CheckForUpdate, AnUnreachableFirstEndpointFallsThroughToTheSecond) {
  second.answer("/latest.json", {.body = static_feed("1.2.0", "windows-x86_64")});
  const auto result = check({unreachable_url(), second.url("/latest.json")});
  ASSERT_TRUE(result.ok()) << result.error().message();
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->version.to_string(), "1.2.0");
}

TEST_F(CheckForUpdate, AnOversizedFeedFailsItsEndpointAndTheNextOneIsAsked) {
  // 100 MiB that the server never holds whole, with and without a Content-Length.
  for (const bool without_length : {false, true}) {
    // One block of 1 MiB sent 100 times makes 100 MiB, over six times the 16 MiB limit. With a
    // Content-Length the size is announced up front; without one it shows only while the bytes
    // come in.
    first.answer(
        "/latest.json",
        {.body = std::string(1 << 20, ' '), .without_length = without_length, .repeat = 100});
    second.answer("/latest.json", {.body = static_feed("1.2.0", "windows-x86_64")});
    // Created after the answers are set up, so that building the 1 MiB block is not counted as the
    // check's own growth.
    const testing::PeakMemoryGrowth growth;
    const auto result = check({first.url("/latest.json"), second.url("/latest.json")});
    ASSERT_TRUE(result.ok()) << result.error().full_text();
    ASSERT_TRUE(result->has_value());
    // This is the address static_feed uses when none is given, so the update was read from the
    // second server's feed.
    EXPECT_EQ((*result)->download_url, "https://127.0.0.1:1/p.exe");
    if (testing::kPeakMemoryIsTelling) {
      // The limit of 16 MiB plus 16 MiB of slack allows 32 MiB. Reading the whole 100 MiB body
      // into memory would go well past that.
      EXPECT_LT(growth.bytes(), kLargestFeedBytes + (std::uint64_t{16} << 20)) << without_length;
    }
  }
  // Alone, it is the error the check ends with.
  const auto alone = check({first.url("/latest.json")});
  ASSERT_FALSE(alone.ok());
  // The first server still gives the loop's last answer, the one without a Content-Length, so this
  // refusal comes from the bytes received. full_text() puts the cause after the message, which
  // names the endpoint.
  EXPECT_EQ(alone.error().full_text(), "request or response body error for url (" +
                                           first.url("/latest.json") +
                                           "): the feed is larger than the limit of 16 MiB");
}

TEST_F(CheckForUpdate, NoContentEndsTheCheckWithoutAskingFurther) {
  // Status 204 is a final answer, not a failure to be passed over: the second endpoint offers a
  // newer version, yet the result is no update and that server sees no request.
  first.answer("/latest.json", {.status = 204, .body = ""});
  second.answer("/latest.json", {.body = static_feed("1.2.0", "windows-x86_64")});
  EXPECT_EQ(error_of({first.url("/latest.json"), second.url("/latest.json")}), "(no update)");
  EXPECT_TRUE(second.requests().empty());
}

TEST_F(CheckForUpdate, ABodyThatIsNotJsonEndsTheCheckWithTheDecodeError) {
  first.answer("/latest.json", {.body = "<html>maintenance</html>", .content_type = "text/html"});
  second.answer("/latest.json", {.body = static_feed("1.2.0", "windows-x86_64")});
  // A successful answer that does not parse as JSON stops the check, while a server error, an
  // oversized body or JSON with missing fields lets the next endpoint be tried.
  EXPECT_EQ(error_of({first.url("/latest.json"), second.url("/latest.json")}),
            "error decoding response body for url (" + first.url("/latest.json") + ")");
  EXPECT_TRUE(second.requests().empty());
}

TEST_F(CheckForUpdate, AMalformedFeedIsRememberedPastALaterNotFound) {
  first.answer("/latest.json", {.body = R"({"version": "1.2.0"})"});
  // No answer is set up for /missing.json, so the second endpoint yields no feed. Its failure does
  // not replace the first one's, and the check ends with the more telling message about the
  // missing field.
  EXPECT_EQ(error_of({first.url("/latest.json"), second.url("/missing.json")}),
            "the `url` field was not set on the updater response");
  first.answer("/latest.json", {.body = R"({"version": "1.2.0", "url": "https://h/x"})"});
  EXPECT_EQ(error_of({first.url("/latest.json"), second.url("/missing.json")}),
            "the `signature` field was not set on the updater response");
}

TEST_F(CheckForUpdate, ARequestFailureIsRememberedAndALaterFeedForgetsIt) {
  // Kept in a variable because the expected message must name the same port that was asked.
  const std::string unreachable = unreachable_url();
  EXPECT_EQ(error_of({unreachable}), "error sending request for url (" + unreachable + ")");
  second.answer("/latest.json", {.body = static_feed("1.0.0", "windows-x86_64")});
  // The second feed holds the installed version 1.0.0. Reading it clears the remembered request
  // failure, so the check ends in a plain "no update" and not in the first endpoint's error.
  EXPECT_EQ(error_of({unreachable, second.url("/latest.json")}), "(no update)");
}

TEST_F(CheckForUpdate, OnlyServerErrorsGiveTheNoValidReleaseMessage) {
  // The body is valid JSON on purpose. Read as a feed it would end in a message about a missing
  // field, so the general message shows that the status alone ruled the answer out.
  first.answer("/latest.json", {.status = 500, .body = "{}"});
  second.answer("/latest.json", {.status = 500, .body = "{}"});
  EXPECT_EQ(error_of({first.url("/latest.json"), second.url("/latest.json")}),
            "Could not fetch a valid release JSON from the remote");
}

TEST_F(CheckForUpdate, TheUpdateRuleComparesWithTheInstalledVersion) {
  struct Case {
    const char* feed_version;
    bool allow_downgrades;
    const char* outcome;
  };
  // The installed version is 1.0.0. By default only a greater version is an update; with
  // downgrades allowed a lower one is too, but an equal one still is not. Leading `v` letters are
  // dropped, so `vv1.2.0` reads as 1.2.0. A pre-release sorts below its release, so 1.0.0-rc.1 is
  // older. Build metadata takes part in the comparison: 1.0.0+1 counts as newer than 1.0.0,
  // although SemVer precedence ignores it.
  const Case cases[] = {
      {"1.0.0", false, "(no update)"},      {"1.0.0", true, "(no update)"},
      {"0.9.0", false, "(no update)"},      {"0.9.0", true, "(update)"},
      {"v1.0.1", false, "(update)"},        {"vv1.2.0", false, "(update)"},
      {"1.0.0-rc.1", false, "(no update)"}, {"1.0.0+1", false, "(update)"},
  };
  for (const Case& c : cases) {
    first.answer("/latest.json", {.body = static_feed(c.feed_version, "windows-x86_64")});
    EXPECT_EQ(error_of({first.url("/latest.json")}, {.allow_downgrades = c.allow_downgrades}),
              c.outcome)
        << c.feed_version << " downgrades " << c.allow_downgrades;
  }
}

TEST_F(CheckForUpdate, ChoosesThePlatformEntryOrSaysWhichKeysWereTried) {
  first.answer("/latest.json", {.body = static_feed("1.2.0", "linux-x86_64")});
  // Without a target the check derives its keys from the platform and lists them in the message.
  // With a target named in the options, as in the next check, just that key is tried and the
  // wording differs.
  EXPECT_EQ(error_of({first.url("/latest.json")}),
            "None of the fallback platforms `[\"windows-x86_64\"]` were found in the response "
            "`platforms` object");
  EXPECT_EQ(error_of({first.url("/latest.json")}, {.target = "windows-aarch64"}),
            "the platform `windows-aarch64` was not found in the response `platforms` object");
  // A named target is used as the full key, so even a Windows context accepts the Linux entry.
  EXPECT_EQ(error_of({first.url("/latest.json")}, {.target = "linux-x86_64"}), "(update)");

  // An older release is no update, and its platforms are not looked at.
  first.answer("/latest.json", {.body = static_feed("0.9.0", "linux-x86_64")});
  EXPECT_EQ(error_of({first.url("/latest.json")}), "(no update)");

  // A copy with a recorded installer kind tries its own key first.
  context.platform.installer_kind = InstallerKind::msi;
  // The newer feed has to be put back first. With 0.9.0 still served, the version rule would end
  // the check before a key was looked up.
  first.answer("/latest.json", {.body = static_feed("1.2.0", "linux-x86_64")});
  EXPECT_EQ(error_of({first.url("/latest.json")}),
            "None of the fallback platforms `[\"windows-x86_64-msi\", \"windows-x86_64\"]` were "
            "found in the response `platforms` object");
}

TEST_F(CheckForUpdate, TheLinuxDescriptorAsksForLinuxKeysAndValues) {
  // Takes the platform the test runs on in place of the Windows one, so the expected `linux`
  // values hold on a Linux build.
  context.platform = current_update_platform();
  first.answer(
      "/linux-x86_64/latest.json",
      {.body = static_feed("1.2.0", "linux-" + context.platform.arch, "https://h/parvane.tar")});
  // The placeholders are filled from the platform: target `linux` and arch `x86_64` turn the path
  // into /linux-x86_64/latest.json, the one path with an answer. The update's target is `linux`
  // alone, without the arch that belongs to the platform key.
  const auto result = check({first.url("/{{target}}-{{arch}}/latest.json")});
  ASSERT_TRUE(result.ok()) << result.error().message();
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->download_url, "https://h/parvane.tar");
  EXPECT_EQ((*result)->target, "linux");
}

TEST_F(CheckForUpdate, TheDynamicFormUsesItsOwnFileWhateverTheTarget) {
  first.answer("/feed/custom/x86_64/1.0.0%2B7/unknown",
               {.body = R"({"name": "1.2.0", "url": "https://h/dyn.exe", "signature": "s"})"});
  // The `+` of the version must reach the server as %2B, so the build part is there to exercise
  // the escaping.
  context.current_version = "1.0.0+7";
  // The last placeholder is written with percent-encoded braces and is filled like the others. It
  // becomes `unknown` because this context has no installer kind. The feed has no platforms
  // object, so the target `custom` fills the path and is reported back, but is not looked up.
  const auto result = check({first.url("/feed/{{target}}/{{arch}}/{{current_version}}/"
                                       "%7B%7Bbundle_type%7D%7D")},
                            {.target = "custom"});
  ASSERT_TRUE(result.ok()) << result.error().message();
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->download_url, "https://h/dyn.exe");
  EXPECT_EQ((*result)->target, "custom");
  ASSERT_EQ(first.requests().size(), 1u);
  EXPECT_EQ(first.requests()[0].target, "/feed/custom/x86_64/1.0.0%2B7/unknown");
}

TEST_F(CheckForUpdate, SendsTheUserAgentAcceptAndTheLastOfRepeatedHeaders) {
  first.answer("/latest.json", {.status = 204});
  // Header names are compared without regard to case, so X-Channel and x-channel are one header
  // and the later value `stable` wins. The 204 answer is enough, as only the sent request matters
  // here.
  ASSERT_EQ(error_of({first.url("/latest.json")},
                     {.headers = {{"X-Channel", "beta"}, {"x-channel", "stable"}}}),
            "(no update)");
  ASSERT_EQ(error_of({first.url("/latest.json")}, {.headers = {{"accept", "text/plain"}}}),
            "(no update)");
  const std::vector<testing::SeenRequest> seen = first.requests();
  // Must stop the test on a mismatch, because the lines below index both entries.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].header("X-Channel"), std::vector<std::string>{"stable"});
  EXPECT_EQ(seen[0].header("Accept"), std::vector<std::string>{"application/json"});
  EXPECT_EQ(seen[0].header("User-Agent"), std::vector<std::string>{"tessory-shell-updater/1.0.0"});
  // A caller's Accept header takes the place of the default application/json; it is not sent
  // beside it.
  EXPECT_EQ(seen[1].header("Accept"), std::vector<std::string>{"text/plain"});
}

TEST_F(CheckForUpdate, TheUpdateCarriesTheFeedTheOptionsAndTheSettings) {
  const std::string feed = static_feed("v1.2.0", "windows-x86_64", "https://h/p.exe");
  first.answer("/latest.json", {.body = feed});
  UpdaterSettings settings = settings_for({first.url("/latest.json")});
  settings.pubkey = "the key";
  settings.windows = {.install_mode = InstallMode::quiet, .installer_args = {"/D=x"}};
  context.process_arguments = {"/opt/parvane/tessory-shell", "--flag"};
  // Every option and setting given here has its own value, so a field copied from the wrong place
  // shows up in the comparisons below.
  const auto result = check_for_update(settings, context,
                                       {.headers = {{"X-Token", "t"}},
                                        .timeout = std::chrono::milliseconds(30000),
                                        .proxy = std::nullopt});
  ASSERT_TRUE(result.ok()) << result.error().message();
  ASSERT_TRUE(result->has_value());
  const PendingUpdate& update = **result;
  EXPECT_EQ(update.app_name, "Parvane");
  EXPECT_EQ(update.current_version, "1.0.0");
  EXPECT_EQ(update.version.to_string(), "1.2.0");
  EXPECT_EQ(update.date, (DateTime{2024, 5, 1, 12, 30, 0, 0, 0}));
  EXPECT_EQ(update.body, "Fixes");
  // The feed text is carried unchanged, `v1.2.0` included, while the parsed version drops the `v`.
  EXPECT_EQ(update.raw_json, feed);
  EXPECT_EQ(update.download_url, "https://h/p.exe");
  EXPECT_EQ(update.signature, "sig");
  EXPECT_EQ(update.target, "windows");
  EXPECT_EQ(update.headers.entries(), (HeaderPairs{{"X-Token", "t"}}));
  // The 30 second timeout bounds the check alone. Unlike the headers, it is not handed on to the
  // update.
  EXPECT_FALSE(update.timeout.has_value());
  EXPECT_EQ(update.pubkey, "the key");
  EXPECT_EQ(update.install_mode, InstallMode::quiet);
  EXPECT_EQ(update.installer_args, std::vector<std::string>{"/D=x"});
  EXPECT_EQ(update.process_arguments, context.process_arguments);
}

TEST_F(CheckForUpdate, RefusesBadOptionsAndSettingsBeforeAnyRequest) {
  const std::string url = first.url("/latest.json");
  EXPECT_EQ(error_of({}), "Updater does not have any endpoints set.");
  EXPECT_EQ(error_of({url}, {.headers = {{"bad name", "v"}}}), "invalid HTTP header name");
  // A line break would end the header early and start another line of the request, so the value is
  // refused.
  EXPECT_EQ(error_of({url}, {.headers = {{"X-A", "a\nb"}}}), "failed to parse header value");
  EXPECT_NE(error_of({url}, {.proxy = "not a url"}).find("invalid URL `not a url`"),
            std::string::npos);
  context.platform.arch = "mips";
  EXPECT_EQ(error_of({url}),
            "Unsupported application architecture, expected one of `x86`, `x86_64`, `arm` or "
            "`aarch64`.");
  // Put back to a supported value, so that the next error can come only from the endpoint's URL.
  context.platform.arch = "x86_64";
  // Braces are not allowed in a URL scheme, and a placeholder cannot supply one: the check answers
  // with an invalid URL error.
  EXPECT_NE(error_of({"{{target}}://x"}).find("invalid URL"), std::string::npos);
  // One look at the end covers the refusals above, since requests add up over the whole test.
  EXPECT_TRUE(first.requests().empty());
}

TEST_F(CheckForUpdate, FollowsRedirects) {
  first.answer("/old.json", {.status = 302, .redirect_to = second.url("/latest.json")});
  second.answer("/latest.json", {.body = static_feed("1.2.0", "windows-x86_64")});
  EXPECT_EQ(error_of({first.url("/old.json")}), "(update)");
}

TEST_F(CheckForUpdate, RedirectsGoToHttpsOnlyUnlessTheEndpointItselfWasHttp) {
  // Built without a certificate, this server speaks plain http, so a redirect to it from `first`
  // leaves https.
  HttpTestServer plain;
  plain.answer("/latest.json", {.body = static_feed("1.2.0", "windows-x86_64")});
  second.answer("/latest.json", {.body = static_feed("1.2.0", "windows-x86_64")});
  for (const int status : {301, 302, 303, 307, 308}) {
    first.answer("/to-http", {.status = status, .redirect_to = plain.url("/latest.json")});
    // The message names the address the redirect led to, not the endpoint that was asked.
    EXPECT_EQ(error_of({first.url("/to-http")}),
              "error following redirect for url (" + plain.url("/latest.json") + ")")
        << status;
    first.answer("/to-https", {.status = status, .redirect_to = second.url("/latest.json")});
    EXPECT_EQ(error_of({first.url("/to-https")}), "(update)") << status;
    // Allowed to use http at all, an http endpoint may move on http.
    plain.answer("/moved", {.status = status, .redirect_to = plain.url("/latest.json")});
    UpdaterSettings settings = settings_for({plain.url("/moved")});
    settings.dangerous_insecure_transport_protocol = true;
    const auto moved = check_for_update(settings, context, {});
    ASSERT_TRUE(moved.ok()) << status << ": " << moved.error().message();
    EXPECT_TRUE(moved->has_value());
  }
  // /to-http still answers with the loop's last status, 308. The refusal happens before the plain
  // server is contacted, so this check adds nothing to the count below.
  const auto refused = check({first.url("/to-http")});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().causes().at(0), "a redirect from https to http is not followed");
  // The plain server saw only the http endpoint's own requests, two for each status.
  EXPECT_EQ(plain.requests().size(), 10u);
}

TEST_F(CheckForUpdate, APlainHttpPackageIsRefusedUnlessInsecureTransportIsAllowed) {
  first.answer("/latest.json",
               {.body = static_feed("1.2.0", "windows-x86_64", "http://127.0.0.1:1/p.exe")});
  // The endpoint itself is https, so what is refused is the package address inside the feed. The
  // setting that permits http endpoints lifts this refusal too.
  EXPECT_EQ(error_of({first.url("/latest.json")}),
            "The update package URL must use a secure protocol like `https`.");
  UpdaterSettings settings = settings_for({first.url("/latest.json")});
  settings.dangerous_insecure_transport_protocol = true;
  const auto allowed = check_for_update(settings, context, {});
  ASSERT_TRUE(allowed.ok()) << allowed.error().message();
  EXPECT_EQ((*allowed)->download_url, "http://127.0.0.1:1/p.exe");
}

TEST_F(CheckForUpdate, ThePagesHeadersGoToItsOwnServerOnlyAfterARedirect) {
  second.answer("/latest.json", {.body = static_feed("1.2.0", "windows-x86_64")});
  const CheckOptions options{.headers = {{"X-Api-Key", "secret"}}};
  struct Case {
    std::string redirect_to;
    bool same_origin;
  };
  const Case cases[] = {
      {second.url("/latest.json"), false},               // another port
      {second.url("/latest.json", "localhost"), false},  // another host name
      {first.url("/latest.json"), true},
  };
  // Needed for the last case, where the first server redirects to itself and must then serve the
  // feed.
  first.answer("/latest.json", {.body = static_feed("1.2.0", "windows-x86_64")});
  for (const Case& c : cases) {
    first.answer("/old.json", {.status = 307, .redirect_to = c.redirect_to});
    HttpTestServer& target = c.same_origin ? first : second;
    // The servers keep their requests from case to case, so the count is taken as a difference. On
    // the same origin the server sees the redirecting request and the final one, two in all;
    // another origin sees just the final one.
    const std::size_t seen_before = target.requests().size();
    EXPECT_EQ(error_of({first.url("/old.json")}, options), "(update)") << c.redirect_to;
    ASSERT_EQ(target.requests().size(), seen_before + (c.same_origin ? 2 : 1));
    // The last request is the one made after the redirect. It carries the caller's header only if
    // scheme, host and port stayed the same.
    EXPECT_EQ(target.requests().back().header("X-Api-Key").size(), c.same_origin ? 1u : 0u)
        << c.redirect_to;
  }
  EXPECT_EQ(first.requests().front().header("X-Api-Key"), std::vector<std::string>{"secret"});
}

TEST_F(CheckForUpdate, GoesThroughTheProxyGivenForEveryScheme) {
  HttpTestServer proxy;
  proxy.answer_everything({.body = static_feed("1.2.0", "windows-x86_64")});
  // Nothing listens at the endpoint, so an update can only have come through the proxy.
  const std::string endpoint = unreachable_url();
  EXPECT_EQ(error_of({endpoint}, {.proxy = proxy.url("")}), "(update)");
  ASSERT_EQ(proxy.requests().size(), 1u);
  // For an http address a proxy is given the full URL in the request line, not just the path.
  EXPECT_EQ(proxy.requests()[0].target, endpoint);
}

TEST_F(CheckForUpdate, TheTimeoutLimitsTheWholeRequest) {
  // A listener that never accepts: the connection completes in its backlog, no answer comes.
  const testing::LoopbackListener listener;
  // Without a listener the connection would be refused and give the same message, and the test
  // would pass without reaching the timeout.
  ASSERT_TRUE(listener.listening());
  const std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/f";
  EXPECT_EQ(error_of({url}, {.timeout = std::chrono::milliseconds(200)}),
            "error sending request for url (" + url + ")");
}

TEST_F(CheckForUpdate, WithoutATimeoutAServerThatGoesQuietEndsTheCheckAfterTheIdleLimit) {
  // Headers, then never a byte of the body.
  first.answer("/latest.json", {.body = static_feed("1.2.0", "windows-x86_64"),
                                .byte_interval = std::chrono::minutes(10)});
  // The steady clock is not moved by changes to the system time. The test really waits out the
  // limit, so it runs for at least 30 seconds.
  const auto asked = std::chrono::steady_clock::now();
  const auto result = check({first.url("/latest.json")});
  const auto took = std::chrono::steady_clock::now() - asked;
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message(),
            "error sending request for url (" + first.url("/latest.json") + ")");
  EXPECT_EQ(result.error().causes().at(0), "no data arrived for 30 seconds");
  EXPECT_GE(took, kTransferIdleLimit);
  // The upper bound of 60 seconds lies far below the ten minutes between bytes, so the wait was
  // ended by the idle limit and not by data.
  EXPECT_LT(took, kTransferIdleLimit + std::chrono::seconds(30));
}

// Adds nothing to the fixture; the separate suite name lets a test filter pick out the certificate
// tests.
class CheckTls : public CheckForUpdate {};

TEST_F(CheckTls, TheSystemTrustStoreDoesNotKnowTheTestCa) {
  first.answer("/latest.json", {.body = static_feed("1.2.0", "windows-x86_64")});
  // Without the test CA file only the system's own trust store is left to judge the server's
  // certificate.
  context.trusted_ca_file.reset();
  EXPECT_EQ(error_of({first.url("/latest.json")}),
            "error sending request for url (" + first.url("/latest.json") + ")");
  UpdaterSettings settings = settings_for({first.url("/latest.json")});
  settings.dangerous_accept_invalid_certs = true;
  // The CA is still unknown here, so success shows that the certificate was the sole reason for
  // the refusal above.
  EXPECT_TRUE(check_for_update(settings, context, {}).ok());
}

TEST_F(CheckTls, ACertificateForAnotherHostNeedsTheHostnameSetting) {
  // Issued by the same test CA, so the chain is accepted and only the name fails: the certificate
  // is for elsewhere.test, the URL says localhost.
  HttpTestServer elsewhere(ca().issue("elsewhere", {"DNS:elsewhere.test"}));
  elsewhere.answer("/latest.json", {.body = static_feed("1.2.0", "windows-x86_64")});
  const std::string url = elsewhere.url("/latest.json", "localhost");
  EXPECT_EQ(error_of({url}), "error sending request for url (" + url + ")");
  UpdaterSettings settings = settings_for({url});
  settings.dangerous_accept_invalid_hostnames = true;
  const auto accepted = check_for_update(settings, context, {});
  ASSERT_TRUE(accepted.ok()) << accepted.error().message();
  EXPECT_TRUE(accepted->has_value());
}

TEST(StatusText, UsesTheStandardReasonPhrase) {
  EXPECT_EQ(status_text(404), "404 Not Found");
  EXPECT_EQ(status_text(500), "500 Internal Server Error");
  // A code without a standard phrase still gives its number, followed by a fixed text.
  EXPECT_EQ(status_text(599), "599 <unknown status code>");
}

}  // namespace
}  // namespace parvane::update
