// The updater's throughput beside the reference tools, on one 256 MiB package:
//   - signature verification in memory beside `minisign -V` on the same file and signature;
//   - download from a loopback HTTP server beside the `curl` tool fetching the same file;
//   - the download's peak memory (a child process that only downloads; wait4's ru_maxrss).
// Each figure is the best of RUNS runs. Figures only: nothing here fails on a time.
// Usage: bench_update WORK_DIR [RUNS]
//        bench_update --download URL SIGNATURE PUBKEY   (the child; prints seconds to Finished)
#include <httplib.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "run_environment.hpp"
#include "update/download_update.hpp"
#include "update/verified_package.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kPackageSize = std::size_t{256} << 20;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double mib_per_second(double seconds) {
  return static_cast<double>(kPackageSize) / (1 << 20) / seconds;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

struct Run {
  double seconds = 0;
  long peak_rss_kib = 0;
  int status = 0;
};

// Runs `argv` to its end; the wall time and peak memory of the process.
Run run_process(const std::vector<std::string>& argv, const fs::path& output) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = bench::spawn(argv, bench::fresh_environment(output.parent_path()), output);
  Run run;
  rusage usage{};
  wait4(pid, &run.status, 0, &usage);
  run.seconds = seconds_since(start);
  run.peak_rss_kib = usage.ru_maxrss;
  return run;
}

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench_update: %s failed\n", what);
    std::exit(1);
  }
}

template <class Body>
double best_of(int runs, Body&& body) {
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    best = std::min(best, body());
  }
  return best;
}

int download_child(const std::string& url, const std::string& signature,
                   const std::string& pubkey) {
  const parvane::update::PendingUpdate update{
      .version = parvane::parse_semver("1.2.0").value(),
      .download_url = url,
      .signature = signature,
      .pubkey = pubkey,
  };
  const Clock::time_point start = Clock::now();
  double to_finished = 0;
  const auto package = parvane::update::download_update(
      update, {}, [&](const parvane::update::DownloadProgressEvent& event) {
        if (std::holds_alternative<parvane::update::DownloadFinished>(event)) {
          to_finished = seconds_since(start);
        }
      });
  if (!package || package->size() != kPackageSize) {
    std::fprintf(stderr, "download failed: %s\n",
                 package ? "wrong size" : package.error().message().c_str());
    return 1;
  }
  std::printf("%.6f\n", to_finished);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--download") {
    return download_child(argv[2], argv[3], argv[4]);
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_update WORK_DIR [RUNS]\n");
    return 2;
  }
  require(sodium_init() >= 0, "libsodium");
  const fs::path work = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  fs::create_directories(work);
  const fs::path self = fs::read_symlink("/proc/self/exe");

  // A package that does not compress and holds no pattern: a xorshift stream.
  std::string package(kPackageSize, '\0');
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (std::size_t at = 0; at < package.size(); at += 8) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    std::memcpy(package.data() + at, &state, 8);
  }
  const fs::path file = work / "package.bin";
  std::ofstream(file, std::ios::binary).write(package.data(), package.size());
  const fs::path pub = work / "key.pub";
  const fs::path sec = work / "key.sec";
  require(run_process({"minisign", "-G", "-W", "-f", "-p", pub, "-s", sec}, work / "minisign.log")
                  .status == 0,
          "minisign -G");
  require(run_process({"minisign", "-S", "-s", sec, "-m", file}, work / "minisign.log").status == 0,
          "minisign -S");
  const std::string signature = base64(read_file(file.string() + ".minisig"));
  const std::string pubkey = base64(read_file(pub));

  // Verification: the shell checks the bytes it holds in memory; minisign reads the file (from
  // the page cache, warmed by the first run).
  const double minisign_s = best_of(runs, [&] {
    const Run run =
        run_process({"minisign", "-V", "-q", "-p", pub, "-m", file}, work / "minisign.log");
    require(run.status == 0, "minisign -V");
    return run.seconds;
  });
  const double verify_s = best_of(runs, [&] {
    const Clock::time_point start = Clock::now();
    require(parvane::update::verify_update_signature(package, signature, pubkey).ok(), "verify");
    return seconds_since(start);
  });

  // Download: one loopback server for both clients, serving from memory without copies.
  httplib::Server server;
  server.Get("/package", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(
        package.size(), "application/octet-stream",
        [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          return sink.write(package.data() + offset, std::min<std::size_t>(length, 1 << 20));
        });
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) {
    std::this_thread::yield();
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/package";

  const double curl_s = best_of(runs, [&] {
    const Run run = run_process({"curl", "-s", "-f", "-o", "/dev/null", url}, work / "curl.log");
    require(run.status == 0, "curl");
    return run.seconds;
  });
  // The shell holds the whole package in memory; curl into a memory-backed file shows what the
  // writing alone costs beside the fetch.
  const fs::path in_memory = "/dev/shm/parvane-bench-update.bin";
  const double curl_memory_s = best_of(runs, [&] {
    const Run run = run_process({"curl", "-s", "-f", "-o", in_memory, url}, work / "curl.log");
    require(run.status == 0, "curl into memory");
    fs::remove(in_memory);
    return run.seconds;
  });
  long peak_kib = 0;
  const double download_s = best_of(runs, [&] {
    const fs::path output = work / "download.log";
    fs::remove(output);
    const Run run = run_process({self, "--download", url, signature, pubkey}, output);
    require(run.status == 0, "download");
    peak_kib = std::max(peak_kib, run.peak_rss_kib);
    return std::stod(read_file(output));
  });
  server.stop();
  serving.join();

  const double package_mib = static_cast<double>(kPackageSize) / (1 << 20);
  const double peak_mib = static_cast<double>(peak_kib) / 1024;
  std::printf("update: %.0f MiB package, best of %d runs\n", package_mib, runs);
  std::printf(
      "  verify         %8.1f MiB/s   minisign -V %8.1f MiB/s   ratio %.2f (target >= 0.95)\n",
      mib_per_second(verify_s), mib_per_second(minisign_s), minisign_s / verify_s);
  std::printf(
      "  download       %8.1f MiB/s   curl        %8.1f MiB/s   ratio %.2f (target >= 0.90)\n",
      mib_per_second(download_s), mib_per_second(curl_s), curl_s / download_s);
  std::printf("  download       %8.1f MiB/s   curl to shm %8.1f MiB/s   ratio %.2f\n",
              mib_per_second(download_s), mib_per_second(curl_memory_s),
              curl_memory_s / download_s);
  std::printf("  download peak  %8.1f MiB       package + 32 MiB = %.0f MiB (%s)\n", peak_mib,
              package_mib + 32, peak_mib <= package_mib + 32 ? "met" : "missed");
  return 0;
}
