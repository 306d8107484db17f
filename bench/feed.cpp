// The peak memory of one update check whose feed is 15 MiB, just under the limit, in four
// shapes: release notes of that size, that many platform entries, a platform map of a few
// hundred thousand tiny entries, and that many small values under a member the check does not
// read. Each shape runs in a process of its own, so that no shape reuses memory another one
// freed. A check against a small feed comes first, so that what the first check costs whatever
// its feed (the HTTP client's libraries paged in, its first buffers) is not counted. The figures
// are the growth of the peak resident size from just before the check to its end, and to the
// end of the answer a page is sent (the update metadata as JSON text), as ratios to the feed's
// size.
// Figures only: nothing here fails on a size.
// Usage: bench_feed
//        bench_feed --shape NAME   (the child; prints its figures)
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "process_status.hpp"
#include "update/check_for_update.hpp"
#include "update/update_metadata.hpp"

namespace {

using bench::status_bytes;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kFeedSize = 15 * kMiB;
constexpr const char* kShapes[] = {"notes", "platforms", "tiny", "unread"};

// The one entry the check downloads; the benchmark asks for target "bench".
const char* const kChosenEntry =
    R"("bench": {"url": "https://127.0.0.1:1/p.tar.gz", "signature": "c2lnbmF0dXJl"})";

std::string feed_of_shape(const std::string& shape) {
  std::string feed = R"({"version": "1.2.0", "pub_date": "2026-01-01T00:00:00Z", )";
  if (shape == "small") {
    feed += R"("notes": "n", "platforms": {)";
    feed += kChosenEntry;
    feed += "}}";
  } else if (shape == "notes") {
    feed += R"("notes": ")";
    while (feed.size() < kFeedSize - 128) {
      feed += "Fixes the thing that was broken. ";
    }
    feed += R"(", "platforms": {)";
    feed += kChosenEntry;
    feed += "}}";
  } else if (shape == "platforms") {
    feed += R"("platforms": {)";
    feed += kChosenEntry;
    for (int entry = 0; feed.size() < kFeedSize - 256; ++entry) {
      const std::string key = "os" + std::to_string(entry);
      feed += ", \"" + key + R"(": {"url": "https://example.invalid/)" + key +
              R"(/package.tar.gz", "signature": ")" + std::string(120, 'A') + "\"}";
    }
    feed += "}}";
  } else if (shape == "tiny") {
    feed += R"("platforms": {)";
    feed += kChosenEntry;
    for (int entry = 0; feed.size() < kFeedSize - 256; ++entry) {
      feed += ", \"p" + std::to_string(entry) + R"(": {"url": "https://h/p", "signature": "s"})";
    }
    feed += "}}";
  } else {
    feed += R"("platforms": {)";
    feed += kChosenEntry;
    feed += R"(}, "statistics": [0)";
    while (feed.size() < kFeedSize - 16) {
      feed += ",0";
    }
    feed += "]}";
  }
  return feed;
}

// The child: serves the feed on loopback, checks once, prints "<feed bytes> <peak growth of the
// check> <peak growth to the answer's end>".
int check_child(const std::string& shape) {
  const std::string feed = feed_of_shape(shape);
  httplib::Server server;
  // Served from the one copy made before the measure starts: the server's part is no figure.
  server.Get("/small.json", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(feed_of_shape("small"), "application/json");
  });
  server.Get("/latest.json", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(
        feed.size(), "application/json",
        [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          return sink.write(feed.data() + offset, std::min<std::size_t>(length, 64 * 1024));
        });
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  // Bound is listening: the check's connection waits in the backlog until the thread accepts.
  std::thread serving([&] { server.listen_after_bind(); });

  const auto settings_for = [&](const char* path) {
    return parvane::update::UpdaterSettings{
        .endpoints = {"http://127.0.0.1:" + std::to_string(port) + path},
        .pubkey = "unused",
        .dangerous_insecure_transport_protocol = true,
    };
  };
  const parvane::update::UpdaterContext context{.app_name = "Parvane", .current_version = "1.0.0"};
  const parvane::update::CheckOptions options{.target = "bench"};
  const bool warmed = [&] {
    const auto small =
        parvane::update::check_for_update(settings_for("/small.json"), context, options);
    return small && small->has_value();
  }();
  std::ofstream("/proc/self/clear_refs") << "5";
  const std::uint64_t start = status_bytes("VmRSS");
  auto found = parvane::update::check_for_update(settings_for("/latest.json"), context, options);
  const std::uint64_t check_peak = status_bytes("VmHWM");
  std::size_t answer_size = 0;
  if (found && found->has_value()) {
    // What the updater's check command answers a page with.
    const auto date = parvane::update::release_date_text(**found);
    answer_size =
        parvane::update::update_metadata_text(1, **found, date ? *date : std::nullopt).size();
  }
  const std::uint64_t answer_peak = status_bytes("VmHWM");
  server.stop();
  serving.join();
  if (!warmed || !found || !found->has_value() || answer_size == 0) {
    std::fprintf(stderr, "bench_feed: the check found no update: %s\n",
                 found ? "(none)" : found.error().full_text().c_str());
    return 1;
  }
  const auto growth = [&](std::uint64_t peak) {
    return static_cast<unsigned long long>(peak - std::min(peak, start));
  };
  std::printf("%zu %llu %llu\n", feed.size(), growth(check_peak), growth(answer_peak));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--shape") == 0) {
    return check_child(argv[2]);
  }
  std::printf("%-10s %9s %11s %7s %12s %7s\n", "feed", "size MiB", "check MiB", "ratio",
              "+answer MiB", "ratio");
  for (const char* shape : kShapes) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
      return 1;
    }
    const pid_t child = fork();
    if (child == 0) {
      dup2(pipe_ends[1], STDOUT_FILENO);
      execl("/proc/self/exe", argv[0], "--shape", shape, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipe_ends[1]);
    char line[128] = {};
    const ssize_t got = read(pipe_ends[0], line, sizeof line - 1);
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    unsigned long long size = 0;
    unsigned long long check = 0;
    unsigned long long answer = 0;
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(line, "%llu %llu %llu", &size, &check, &answer) != 3) {
      std::fprintf(stderr, "bench_feed: the %s run failed\n", shape);
      return 1;
    }
    const auto mib = [](unsigned long long bytes) { return static_cast<double>(bytes) / kMiB; };
    const auto ratio = [&](unsigned long long bytes) { return static_cast<double>(bytes) / size; };
    std::printf("%-10s %9.1f %11.1f %6.2fx %12.1f %6.2fx\n", shape, mib(size), mib(check),
                ratio(check), mib(answer), ratio(answer));
  }
  return 0;
}
