#include "update/download_update.hpp"

#include <gtest/gtest.h>

#include "support/minisign_keys.hpp"
#include "update_test_fixture.hpp"

namespace parvane::update {
namespace {

using testing::HttpTestServer;

class DownloadUpdate : public UpdateNetworkTest {
 protected:
  // An update whose file is served at /package by `server`, signed with `keys`.
  PendingUpdate update_for(const std::string& package, bool legacy = false) {
    server.answer("/package", {.body = package, .content_type = "application/octet-stream"});
    return PendingUpdate{.app_name = "Parvane",
                         .current_version = "1.0.0",
                         .version = parse_semver("1.2.0").value(),
                         .download_url = server.url("/package"),
                         .signature = keys.sign(package, legacy),
                         .target = "windows",
                         .pubkey = keys.pubkey_base64(),
                         .trusted_ca_file = ca().certificate()};
  }

  Result<VerifiedPackage> download(const PendingUpdate& update,
                                   const DownloadOptions& options = {}) {
    return download_update(update, options,
                           [this](const DownloadEvent& event) { events.push_back(event); });
  }

  // The events as their JSON texts, for readable comparisons.
  std::vector<std::string> event_texts() const {
    std::vector<std::string> texts;
    for (const DownloadEvent& event : events) {
      texts.push_back(download_event_json(event).dump());
    }
    return texts;
  }

  testing::TempDir dir;
  testing::MinisignKeys keys{dir / "keys"};
  HttpTestServer server{loopback_certificate()};
  std::vector<DownloadEvent> events;
};

TEST_F(DownloadUpdate, AOneChunkBodySendsStartedProgressAndFinishedInOrder) {
  const std::string package = "MZ small installer";
  const Result<VerifiedPackage> downloaded = download(update_for(package));
  ASSERT_TRUE(downloaded.ok()) << downloaded.error().message();
  EXPECT_EQ(downloaded->bytes(), package);
  EXPECT_EQ(event_texts(),
            (std::vector<std::string>{R"({"event":"Started","data":{"contentLength":18}})",
                                      R"({"event":"Progress","data":{"chunkLength":18}})",
                                      R"({"event":"Finished"})"}));
}

TEST_F(DownloadUpdate, WithoutContentLengthStartedCarriesNull) {
  const std::string package = "MZ chunked installer";
  PendingUpdate update = update_for(package);
  server.answer("/package", {.body = package, .without_length = true});
  ASSERT_TRUE(download(update).ok());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(event_texts().front(), R"({"event":"Started","data":{"contentLength":null}})");
  EXPECT_EQ(event_texts().back(), R"({"event":"Finished"})");
}

TEST_F(DownloadUpdate, ALargeBodyArrivesInChunksThatAddUp) {
  std::string package(3 << 20, '\0');
  for (std::size_t i = 0; i < package.size(); ++i) {
    package[i] = static_cast<char>(i * 131 % 251);
  }
  const Result<VerifiedPackage> downloaded = download(update_for(package));
  ASSERT_TRUE(downloaded.ok()) << downloaded.error().message();
  EXPECT_EQ(downloaded->bytes(), package);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(std::get<DownloadStarted>(events.front()).content_length, package.size());
  std::uint64_t total = 0;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    total += std::get<DownloadProgress>(events[i]).chunk_length;
  }
  EXPECT_EQ(total, package.size());
  EXPECT_TRUE(std::holds_alternative<DownloadFinished>(events.back()));
}

TEST_F(DownloadUpdate, AnEmptyBodySendsOnlyFinished) {
  const Result<VerifiedPackage> downloaded = download(update_for(""));
  ASSERT_TRUE(downloaded.ok()) << downloaded.error().message();
  EXPECT_EQ(event_texts(), std::vector<std::string>{R"({"event":"Finished"})"});
}

TEST_F(DownloadUpdate, ANotFoundSendsNoEventsAndGivesTheStatusInBackquotes) {
  PendingUpdate update = update_for("MZ");
  update.download_url = server.url("/gone");
  const Result<VerifiedPackage> downloaded = download(update);
  ASSERT_FALSE(downloaded.ok());
  EXPECT_EQ(downloaded.error().message(), "`Download request failed with status: 404 Not Found`");
  EXPECT_TRUE(events.empty());
}

TEST_F(DownloadUpdate, ABodySignedByAnotherKeyFailsAfterFinished) {
  const std::string package = "MZ from someone else";
  PendingUpdate update = update_for(package);
  update.signature = testing::MinisignKeys(dir / "other").sign(package);
  const Result<VerifiedPackage> downloaded = download(update);
  ASSERT_FALSE(downloaded.ok());
  EXPECT_EQ(downloaded.error().message(),
            "The signature was created with a different key than the one provided");
  EXPECT_EQ(event_texts().back(), R"({"event":"Finished"})");
}

TEST_F(DownloadUpdate, LegacySignaturesAreAcceptedAndATamperedByteIsNot) {
  const std::string package = "MZ legacy signed";
  EXPECT_TRUE(download(update_for(package, /*legacy=*/true)).ok());
  PendingUpdate update = update_for(package);
  server.answer("/package", {.body = "MZ legacy signeD"});
  const Result<VerifiedPackage> tampered = download(update);
  ASSERT_FALSE(tampered.ok());
  EXPECT_EQ(tampered.error().message(), "The signature verification failed");
}

TEST_F(DownloadUpdate, HeadersOfTheDownloadReplaceTheUpdatesOwn) {
  PendingUpdate update = update_for("MZ");
  update.headers = build_header_set({{"X-Token", "from-check"}}).value();
  ASSERT_TRUE(download(update).ok());
  ASSERT_TRUE(download(update, {.headers = HeaderPairs{{"X-Other", "1"}, {"Accept", "*/*"}}}).ok());
  EXPECT_FALSE(download(update, {.headers = HeaderPairs{{"X Bad", "1"}}}).ok());
  const std::vector<testing::SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].header("X-Token"), std::vector<std::string>{"from-check"});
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
  update.download_url = "http://127.0.0.1:9/package";
  update.proxy = proxy.url("");
  ASSERT_TRUE(download(update).ok());
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].target, "http://127.0.0.1:9/package");
}

}  // namespace
}  // namespace parvane::update
