/*
 * Downloads packages from a local HTTPS server through download_update and checks the file, the
 * progress events and what is left on disk. The fixture signs a package, serves it and builds the
 * matching PendingUpdate; a test then changes one part, such as the signature, the body or the
 * address, before it downloads. Verification follows the transfer, so a refused package may
 * already have sent its events. After each failure tested for it, the temporary folder must be
 * empty again.
 */
#include "update/download_update.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "support/minisign_keys.hpp"
#include "support/temp_dir.hpp"
#include "update/http_client.hpp"
#include "update_test_fixture.hpp"

namespace parvane::update {
namespace {

using testing::HttpTestServer;
namespace fs = std::filesystem;

class DownloadUpdate : public UpdateNetworkTest {
 protected:
  // An update whose file is served at /package by `server`, signed with `keys`.
  PendingUpdate update_for(const std::string& package, bool legacy = false) {
    // Sets the server's answer too, so a test that wants /package to behave differently must call
    // answer() after this helper, not before.
    server.answer("/package", {.body = package, .content_type = "application/octet-stream"});
    return PendingUpdate{.app_name = "Parvane",
                         .current_version = "1.0.0",
                         .version = parse_semver("1.2.0").value(),
                         .download_url = server.url("/package"),
                         .signature = keys.sign(package, legacy),
                         .target = "windows",
                         .pubkey = keys.pubkey_base64(),
                         .trusted_ca_file = ca().certificate(),
                         .temp_folder = downloads.path()};
  }

  // Everything the downloads left in their temporary folder.
  std::vector<fs::path> left_behind() const {
    // Folders are listed as well as files, so an empty folder left by a failed download is noticed
    // too.
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(downloads.path())) {
      found.push_back(entry.path());
    }
    return found;
  }

  // Appends to `events` without clearing it, so several downloads in one test add up in one list.
  Result<VerifiedPackage> download(const PendingUpdate& update,
                                   const DownloadOptions& options = {}) {
    return download_update(update, options,
                           [this](const DownloadProgressEvent& event) { events.push_back(event); });
  }

  // The events as their JSON texts, for readable comparisons.
  std::vector<std::string> event_texts() const {
    std::vector<std::string> texts;
    for (const DownloadProgressEvent& event : events) {
      texts.push_back(download_event_json(event).dump());
    }
    return texts;
  }

  // The order matters: members are built in the order of declaration, and the keys are made inside
  // `dir`.
  testing::TempDir dir;
  testing::TempDir downloads;
  testing::MinisignKeys keys{dir / "keys"};
  HttpTestServer server{loopback_certificate()};
  std::vector<DownloadProgressEvent> events;
};

TEST_F(DownloadUpdate, AOneChunkBodySendsStartedProgressAndFinishedInOrder) {
  const std::string package = "MZ small installer";
  const Result<VerifiedPackage> downloaded = download(update_for(package));
  ASSERT_TRUE(downloaded.ok()) << downloaded.error().message();
  EXPECT_EQ(testing::read_text(downloaded->path()), package);
  EXPECT_EQ(downloaded->path().filename(), "Parvane-1.2.0-installer.exe");
  EXPECT_EQ(downloaded->folder().parent_path(), downloads.path());
  // The package lies in a folder of its own below the temporary one, open to its owner alone
  // (0700).
  EXPECT_EQ(fs::status(downloaded->folder()).permissions() & fs::perms::all, fs::perms::owner_all);
  // "MZ small installer" is 18 bytes long, and it arrives as a single chunk, so both numbers are
  // 18.
  EXPECT_EQ(event_texts(),
            (std::vector<std::string>{R"({"event":"Started","data":{"contentLength":18}})",
                                      R"({"event":"Progress","data":{"chunkLength":18}})",
                                      R"({"event":"Finished"})"}));
}

TEST_F(DownloadUpdate, WithoutContentLengthStartedCarriesNull) {
  const std::string package = "MZ chunked installer";
  PendingUpdate update = update_for(package);
  // Replaces the answer that update_for has just set, which would have announced the length.
  server.answer("/package", {.body = package, .without_length = true});
  ASSERT_TRUE(download(update).ok());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(event_texts().front(), R"({"event":"Started","data":{"contentLength":null}})");
  EXPECT_EQ(event_texts().back(), R"({"event":"Finished"})");
}

TEST_F(DownloadUpdate, ALargeBodyArrivesInChunksThatAddUp) {
  std::string package(3 << 20, '\0');
  // The byte pattern repeats every 251 bytes, a prime, so it does not line up with chunk sizes
  // that are powers of two. A lost or swapped chunk would therefore show when the file is
  // compared.
  for (std::size_t i = 0; i < package.size(); ++i) {
    package[i] = static_cast<char>(i * 131 % 251);
  }
  const Result<VerifiedPackage> downloaded = download(update_for(package));
  ASSERT_TRUE(downloaded.ok()) << downloaded.error().message();
  EXPECT_EQ(testing::read_text(downloaded->path()), package);
  EXPECT_EQ(downloaded->size(), package.size());
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(std::get<DownloadStarted>(events.front()).content_length, package.size());
  std::uint64_t total = 0;
  // Leaves out the first and the last event, Started and Finished. std::get throws if anything
  // between them is not a Progress.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    total += std::get<DownloadProgress>(events[i]).chunk_length;
  }
  EXPECT_EQ(total, package.size());
  EXPECT_TRUE(std::holds_alternative<DownloadFinished>(events.back()));
}

TEST_F(DownloadUpdate, AnEmptyBodySendsOnlyFinished) {
  const Result<VerifiedPackage> downloaded = download(update_for(""));
  ASSERT_TRUE(downloaded.ok()) << downloaded.error().message();
  // No chunk arrives, so neither Started nor Progress is sent; the empty package still has a valid
  // signature and counts as a success.
  EXPECT_EQ(event_texts(), std::vector<std::string>{R"({"event":"Finished"})"});
}

TEST_F(DownloadUpdate, ANotFoundSendsNoEventsAndGivesTheStatusInBackquotes) {
  PendingUpdate update = update_for("MZ");
  // The server has no answer for this path and replies 404.
  update.download_url = server.url("/gone");
  const Result<VerifiedPackage> downloaded = download(update);
  ASSERT_FALSE(downloaded.ok());
  EXPECT_EQ(downloaded.error().message(), "`Download request failed with status: 404 Not Found`");
  EXPECT_TRUE(events.empty());
}

TEST_F(DownloadUpdate, ABodySignedByAnotherKeyFailsAfterFinishedAndLeavesNoFile) {
  const std::string package = "MZ from someone else";
  PendingUpdate update = update_for(package);
  // The body and the public key stay as they were; the signature alone comes from a second key
  // pair.
  update.signature = testing::MinisignKeys(dir / "other").sign(package);
  const Result<VerifiedPackage> downloaded = download(update);
  ASSERT_FALSE(downloaded.ok());
  EXPECT_EQ(downloaded.error().message(),
            "The signature was created with a different key than the one provided");
  // Finished marks the end of the transfer and not of the verification, so a receiver must not
  // take it for success.
  EXPECT_EQ(event_texts().back(), R"({"event":"Finished"})");
  EXPECT_EQ(left_behind(), std::vector<fs::path>{});
}

TEST_F(DownloadUpdate, BothSignatureFormsAreAcceptedAndATamperedByteLeavesNoFile) {
  // Large enough to come in many chunks, so the prehashed digest is taken on the way.
  std::string package = "MZ" + std::string(5 << 20, 'x');
  for (const bool legacy : {false, true}) {
    // Declared inside the loop, so each package is destroyed at the end of its round and its
    // folder goes with it, which the last check relies on.
    const Result<VerifiedPackage> genuine = download(update_for(package, legacy));
    ASSERT_TRUE(genuine.ok()) << legacy << " " << genuine.error().message();
    EXPECT_EQ(fs::file_size(genuine->path()), package.size());
  }
  for (const bool legacy : {false, true}) {
    PendingUpdate update = update_for(package, legacy);
    std::string tampered = package;
    // The byte changed lies 3 MiB into a body of about 5 MiB, far from both ends, and the length
    // stays the same, so nothing but the signature can reveal it.
    tampered[3 << 20] = 'y';
    server.answer("/package", {.body = tampered});
    const Result<VerifiedPackage> refused = download(update);
    ASSERT_FALSE(refused.ok()) << legacy;
    EXPECT_EQ(refused.error().message(), "The signature verification failed");
  }
  // Only the two genuine downloads' folders, already gone with their packages.
  EXPECT_EQ(left_behind(), std::vector<fs::path>{});
}

TEST_F(DownloadUpdate, AFailedOrCancelledTransferLeavesNoFile) {
  PendingUpdate update = update_for("MZ trickling in");
  // The 15 bytes take about 750 ms at this pace, which leaves time to cancel after the first
  // Progress.
  server.answer("/package",
                {.body = "MZ trickling in", .byte_interval = std::chrono::milliseconds(50)});
  int progress = 0;
  // Called directly because the download() helper has no parameter for the cancel callback.
  const Result<VerifiedPackage> cancelled = download_update(
      update, {},
      [&](const DownloadProgressEvent& event) {
        progress += std::holds_alternative<DownloadProgress>(event) ? 1 : 0;
      },
      [&] { return progress > 0; });
  ASSERT_FALSE(cancelled.ok());
  EXPECT_THAT(cancelled.error().full_text(), ::testing::HasSubstr("the transfer was cancelled"));
  update.download_url = server.url("/gone");
  EXPECT_FALSE(download(update).ok());
  EXPECT_EQ(left_behind(), std::vector<fs::path>{});
}

TEST_F(DownloadUpdate, ALengthPastThePackageLimitIsRefusedBeforeAnythingIsWritten) {
  PendingUpdate update = update_for("unused");
  // 5 GiB announced; the server would send them a mebibyte at a time.
  server.answer("/package", {.body = std::string(1 << 20, 'x'),
                             .content_type = "application/octet-stream",
                             .repeat = 5 * 1024});
  const Result<VerifiedPackage> downloaded = download(update);
  ASSERT_FALSE(downloaded.ok());
  EXPECT_EQ(downloaded.error().message(),
            "request or response body error for url (" + server.url("/package") + ")");
  EXPECT_EQ(downloaded.error().causes().at(0),
            "the update package is larger than the limit of 4 GiB");
  // No Started event either: the announced length alone is enough for the refusal, before a folder
  // is made.
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(left_behind().empty());
}

TEST_F(DownloadUpdate, RedirectsToPlainHttpAreNotFollowed) {
  HttpTestServer plain;
  const std::string package = "MZ a small installer";
  PendingUpdate update = update_for(package);
  // The plain server offers the very package that was signed, so the download would succeed if the
  // redirect were followed.
  plain.answer("/package", {.body = package, .content_type = "application/octet-stream"});
  for (const int status : {301, 302, 303, 307, 308}) {
    server.answer("/moved", {.status = status, .redirect_to = plain.url("/package")});
    update.download_url = server.url("/moved");
    const Result<VerifiedPackage> downloaded = download(update);
    ASSERT_FALSE(downloaded.ok()) << status;
    EXPECT_EQ(downloaded.error().message(),
              "error following redirect for url (" + plain.url("/package") + ")");
  }
  // The refusal comes before the plain address is contacted, not after its answer.
  EXPECT_TRUE(plain.requests().empty());
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(left_behind().empty());
}

TEST_F(DownloadUpdate, WithoutATimeoutAStalledServerFailsAndATrickleIsNotCut) {
  // 40 bytes, one a second: slow, but alive all along.
  const std::string slow(40, 's');
  // At one byte a second this takes about 40 seconds, longer than the idle limit of 30. It passes
  // only if the limit counts from the last data received and not from the start.
  PendingUpdate trickling = update_for(slow);
  server.answer("/package", {.body = slow,
                             .content_type = "application/octet-stream",
                             .byte_interval = std::chrono::seconds(1)});
  PendingUpdate stalled = trickling;
  stalled.download_url = server.url("/stalled");
  server.answer("/stalled", {.body = slow,
                             .content_type = "application/octet-stream",
                             .byte_interval = std::chrono::minutes(10)});
  const auto started = std::chrono::steady_clock::now();
  // Runs beside the slow download, so the test takes about 40 seconds instead of 70. It passes its
  // own empty callback, since the download() helper would add to `events` from two threads at
  // once.
  auto stalled_download = std::async(std::launch::async, [&] {
    Result<VerifiedPackage> result =
        download_update(stalled, {}, [](const DownloadProgressEvent&) {});
    // The time is taken here, as the stalled download ends. Taken after get(), it would include
    // the wait for the slow one.
    return std::pair(std::move(result), std::chrono::steady_clock::now() - started);
  });
  const Result<VerifiedPackage> trickled = download(trickling);
  ASSERT_TRUE(trickled.ok()) << trickled.error().message();
  EXPECT_EQ(testing::read_text(trickled->path()), slow);

  const auto [failed, took] = stalled_download.get();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().causes().at(0), "no data arrived for 30 seconds");
  // At least the idle limit, at most 30 seconds more, and so long before the server's second byte
  // after 10 minutes.
  EXPECT_GE(took, kTransferIdleLimit);
  EXPECT_LT(took, kTransferIdleLimit + std::chrono::seconds(30));
}

TEST_F(DownloadUpdate, HeadersOfTheDownloadReplaceTheUpdatesOwn) {
  PendingUpdate update = update_for("MZ");
  update.headers = build_header_set({{"X-Token", "from-check"}}).value();
  ASSERT_TRUE(download(update).ok());
  // Headers given here replace the whole set from the check rather than joining it, so X-Token
  // must be gone from the second request. Accept replaces the default as well.
  ASSERT_TRUE(download(update, {.headers = HeaderPairs{{"X-Other", "1"}, {"Accept", "*/*"}}}).ok());
  // The space makes the name invalid, and the download fails before a request is sent. That is why
  // the server has seen two requests and not three.
  EXPECT_FALSE(download(update, {.headers = HeaderPairs{{"X Bad", "1"}}}).ok());
  const std::vector<testing::SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].header("X-Token"), std::vector<std::string>{"from-check"});
  // A download asks for application/octet-stream by default, where the check asks for JSON.
  EXPECT_EQ(seen[0].header("Accept"), std::vector<std::string>{"application/octet-stream"});
  EXPECT_TRUE(seen[1].header("X-Token").empty());
  EXPECT_EQ(seen[1].header("X-Other"), std::vector<std::string>{"1"});
  EXPECT_EQ(seen[1].header("Accept"), std::vector<std::string>{"*/*"});
}

TEST_F(DownloadUpdate, UsesTheProxyRememberedFromTheCheck) {
  const std::string package = "MZ through the proxy";
  PendingUpdate update = update_for(package);
  HttpTestServer proxy;
  proxy.answer_everything({.body = package});
  // Not the fixture's server: the package can arrive through the proxy only, which answers
  // whatever address it is asked for.
  update.download_url = "http://127.0.0.1:9/package";
  update.proxy = proxy.url("");
  ASSERT_TRUE(download(update).ok());
  ASSERT_EQ(proxy.requests().size(), 1u);
  // The proxy receives the full URL as the target, the form used for http addresses behind a
  // proxy.
  EXPECT_EQ(proxy.requests()[0].target, "http://127.0.0.1:9/package");
}

}  // namespace
}  // namespace parvane::update
