// The updater beside the reference tools, with packages streamed to disk:
//   - signature verification of a 256 MiB package file beside `minisign -V` on the same file;
//   - its download from a loopback HTTP server into a new update folder beside `curl -o`
//     writing to a file on the same file system;
//   - the download's peak memory growth for 256 MiB and 2 GiB packages, in the prehashed and
//     the legacy signature forms (a child process that only downloads and measures itself).
// Each time is the best of RUNS runs. Figures only: nothing here fails on a time.
// Usage: bench_update WORK_DIR [RUNS]
//        bench_update --download URL SIGNATURE PUBKEY FOLDER   (the child; prints its figures)
#include <fcntl.h>
#include <httplib.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

#include "platform/package_file.hpp"
#include "process_status.hpp"
#include "run_environment.hpp"
#include "update/download_update.hpp"
#include "update/signature_check.hpp"
#include "update/verified_package.hpp"

namespace {

using bench::status_bytes;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kPackageSize = 256 * kMiB;
constexpr std::uint64_t kLargePackageSize = 2048 * kMiB;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double mib_per_second(std::uint64_t bytes, double seconds) {
  return static_cast<double>(bytes) / kMiB / seconds;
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
  int status = 0;
};

// Runs `argv` to its end; its wall time.
Run run_process(const std::vector<std::string>& argv, const fs::path& output) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = bench::spawn(argv, bench::fresh_environment(output.parent_path()), output);
  Run run;
  rusage usage{};
  wait4(pid, &run.status, 0, &usage);
  run.seconds = seconds_since(start);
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

// The child: one download into a new update folder below FOLDER, then its figures on one line:
// seconds to the verified package, growth of the peak resident size (file pages of a mapping
// included) and the peak growth of anonymous memory (sampled), both in bytes.
int download_child(const std::string& url, const std::string& signature, const std::string& pubkey,
                   const fs::path& folder) {
  require(sodium_init() >= 0, "libsodium");
  const parvane::update::PendingUpdate update{
      .app_name = "Parvane",
      .version = parvane::parse_semver("1.2.0").value(),
      .download_url = url,
      .signature = signature,
      .pubkey = pubkey,
      .temp_folder = folder,
  };
  std::ofstream("/proc/self/clear_refs") << "5";
  const std::uint64_t rss_start = status_bytes("VmRSS");
  const std::uint64_t anon_start = status_bytes("RssAnon");
  std::atomic<bool> done = false;
  std::atomic<std::uint64_t> anon_peak = anon_start;
  std::thread sampler([&] {
    while (!done) {
      anon_peak = std::max<std::uint64_t>(anon_peak, status_bytes("RssAnon"));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const Clock::time_point start = Clock::now();
  const auto package = parvane::update::download_update(
      update, {}, [](const parvane::update::DownloadProgressEvent&) {});
  const double seconds = seconds_since(start);
  const std::uint64_t rss_peak = status_bytes("VmHWM");
  done = true;
  sampler.join();
  if (!package) {
    std::fprintf(stderr, "download failed: %s\n", package.error().full_text().c_str());
    return 1;
  }
  std::printf(
      "%.6f %llu %llu %llu\n", seconds,
      static_cast<unsigned long long>(rss_peak - std::min(rss_peak, rss_start)),
      static_cast<unsigned long long>(anon_peak - std::min<std::uint64_t>(anon_peak, anon_start)),
      static_cast<unsigned long long>(package->size()));
  return 0;
}

// A file of `size` bytes that does not compress and holds no pattern: a xorshift stream.
void write_package(const fs::path& file, std::uint64_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::vector<char> block(8 * kMiB);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (std::uint64_t written = 0; written < size; written += block.size()) {
    for (std::size_t at = 0; at < block.size(); at += 8) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      std::memcpy(block.data() + at, &state, 8);
    }
    out.write(block.data(),
              static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), size - written)));
  }
  require(out.good(), "writing the package");
}

// A package file, mapped for serving, with its prehashed and legacy signatures.
struct Package {
  fs::path file;
  std::uint64_t size = 0;
  const char* bytes = nullptr;
  std::string signature;         // base64 of the prehashed signature file
  std::string legacy_signature;  // base64 of the legacy one
};

Package make_package(const fs::path& work, const std::string& name, std::uint64_t size,
                     const fs::path& secret_key) {
  Package package{.file = work / name, .size = size};
  write_package(package.file, size);
  for (const bool legacy : {false, true}) {
    const fs::path signature_file = work / (name + (legacy ? ".legacy.minisig" : ".minisig"));
    std::vector<std::string> sign = {"minisign", "-S",           "-s", secret_key,
                                     "-x",       signature_file, "-m", package.file};
    if (legacy) {
      sign.insert(sign.begin() + 2, "-l");
    }
    require(run_process(sign, work / "minisign.log").status == 0, "minisign -S");
    (legacy ? package.legacy_signature : package.signature) = base64(read_file(signature_file));
  }
  const int fd = ::open(package.file.c_str(), O_RDONLY | O_CLOEXEC);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  require(mapped != MAP_FAILED, "mapping the package");
  package.bytes = static_cast<const char*>(mapped);
  return package;
}

struct ChildFigures {
  double seconds = 0;
  double rss_growth_mib = 0;
  double anon_growth_mib = 0;
};

ChildFigures run_download(const fs::path& self, const fs::path& work, const std::string& url,
                          const std::string& signature, const std::string& pubkey) {
  const fs::path output = work / "download.log";
  fs::remove(output);
  const fs::path folder = work / "downloads";
  fs::create_directories(folder);
  const Run run = run_process({self, "--download", url, signature, pubkey, folder}, output);
  require(run.status == 0, "download");
  std::istringstream figures(read_file(output));
  ChildFigures result;
  std::uint64_t rss = 0;
  std::uint64_t anon = 0;
  figures >> result.seconds >> rss >> anon;
  result.rss_growth_mib = static_cast<double>(rss) / kMiB;
  result.anon_growth_mib = static_cast<double>(anon) / kMiB;
  // The package went with the child: its folder is removed when the verified package goes, and
  // the child ends without returning it; take what is left for the next run.
  fs::remove_all(folder);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--download") {
    return download_child(argv[2], argv[3], argv[4], argv[5]);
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

  const fs::path pub = work / "key.pub";
  const fs::path sec = work / "key.sec";
  require(run_process({"minisign", "-G", "-W", "-f", "-p", pub, "-s", sec}, work / "minisign.log")
                  .status == 0,
          "minisign -G");
  const std::string pubkey = base64(read_file(pub));
  const Package package = make_package(work, "package.bin", kPackageSize, sec);
  const Package large = make_package(work, "large.bin", kLargePackageSize, sec);

  // Verification of the file on disk (from the page cache, warmed by the first run): minisign
  // reads it, the updater checks it through a read-only mapping, as it does a legacy signature
  // (a prehashed one it checks on the way in, during the download).
  const double minisign_s = best_of(runs, [&] {
    const Run run =
        run_process({"minisign", "-V", "-q", "-p", pub, "-m", package.file}, work / "minisign.log");
    require(run.status == 0, "minisign -V");
    return run.seconds;
  });
  const double verify_s = best_of(runs, [&] {
    const Clock::time_point start = Clock::now();
    const int fd = ::open(package.file.c_str(), O_RDONLY | O_CLOEXEC);
    const parvane::os::File file(fd);
    const auto mapping = parvane::os::ReadOnlyMapping::map(file);
    require(mapping.ok(), "mapping");
    auto check = parvane::update::SignatureCheck::prepare(package.signature, pubkey);
    require(check.ok(), "reading the signature");
    check->add(mapping->bytes());
    require(check->finish().ok(), "verify");
    return seconds_since(start);
  });

  // Download: one loopback server for every client, serving the mapped files without copies.
  httplib::Server server;
  for (const Package* served : {&package, &large}) {
    server.Get("/" + served->file.filename().string(), [served](const httplib::Request&,
                                                                httplib::Response& response) {
      response.set_content_provider(
          served->size, "application/octet-stream",
          [served](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(served->bytes + offset, std::min<std::size_t>(length, 1 << 20));
          });
    });
  }
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) {
    std::this_thread::yield();
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
  const std::string url = base + "package.bin";

  const fs::path curl_output = work / "curl-output.bin";
  const double curl_s = best_of(runs, [&] {
    fs::remove(curl_output);
    const Run run = run_process({"curl", "-s", "-f", "-o", curl_output, url}, work / "curl.log");
    require(run.status == 0, "curl");
    return run.seconds;
  });
  fs::remove(curl_output);
  ChildFigures best{.seconds = 1e300};
  for (int run = 0; run < runs; ++run) {
    const ChildFigures figures = run_download(self, work, url, package.signature, pubkey);
    if (figures.seconds < best.seconds) {
      best = figures;
    }
  }
  struct MemoryCase {
    const char* name;
    const Package* package;
    bool legacy;
    ChildFigures figures;
  } memory_cases[] = {{"256 MiB, prehashed", &package, false, {}},
                      {"256 MiB, legacy   ", &package, true, {}},
                      {"2 GiB, prehashed  ", &large, false, {}},
                      {"2 GiB, legacy     ", &large, true, {}}};
  for (MemoryCase& memory : memory_cases) {
    memory.figures = run_download(
        self, work, base + memory.package->file.filename().string(),
        memory.legacy ? memory.package->legacy_signature : memory.package->signature, pubkey);
  }
  server.stop();
  serving.join();

  std::printf("update: 256 MiB package on %s, best of %d runs\n", work.c_str(), runs);
  std::printf(
      "  verify          %8.1f MiB/s   minisign -V %8.1f MiB/s   ratio %.2f (target >= 0.95)\n",
      mib_per_second(kPackageSize, verify_s), mib_per_second(kPackageSize, minisign_s),
      minisign_s / verify_s);
  std::printf(
      "  download        %8.1f MiB/s   curl -o     %8.1f MiB/s   ratio %.2f (target >= 0.90)\n",
      mib_per_second(kPackageSize, best.seconds), mib_per_second(kPackageSize, curl_s),
      curl_s / best.seconds);
  std::printf("  peak memory growth of a download, verified (target < 64 MiB):\n");
  for (const MemoryCase& memory : memory_cases) {
    std::printf("    %s  resident %7.1f MiB   anonymous %6.1f MiB   %.1f MiB/s\n", memory.name,
                memory.figures.rss_growth_mib, memory.figures.anon_growth_mib,
                mib_per_second(memory.package->size, memory.figures.seconds));
  }
  std::printf(
      "  (resident counts the pages of a mapped file too: the legacy form is checked through a\n"
      "   read-only mapping of the package, whose pages belong to the page cache)\n");
  return 0;
}
