// The start-up spine with an empty setup step. Runs HOST (empty_setup_host) RUNS times, each in
// fresh HOME and XDG folders under WORK_DIR, and prints the median, minimum and maximum of:
//   - process start -> end of the setup step (start noted right before the spawn, end noted by
//     the host);
//   - the whole process's wall time;
//   - the process's peak RSS (wait4's ru_maxrss).
// Usage: bench_spine HOST RUNS WORK_DIR      (needs a display: run it under xvfb-run)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "run_environment.hpp"

namespace {

namespace fs = std::filesystem;
using bench::fresh_environment;
using bench::realtime_ns;

struct Figures {
  double to_setup_end_ms;
  double wall_ms;
  double peak_rss_mib;
};

bool run_once(const std::string& host, const fs::path& root, Figures& figures) {
  std::map<std::string, std::string> env = fresh_environment(root);
  const fs::path record = root / "setup-end.txt";
  env["SPINE_SETUP_RECORD"] = record.string();

  const long long start = realtime_ns();
  const pid_t pid = bench::spawn({host}, env, root / "output.txt");
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const long long end = realtime_ns();

  long long setup_end = 0;
  std::ifstream(record) >> setup_end;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || setup_end == 0) {
    std::fprintf(stderr, "bench_spine: run in %s failed (status %d)\n", root.c_str(), status);
    return false;
  }
  figures = {.to_setup_end_ms = (setup_end - start) / 1e6,
             .wall_ms = (end - start) / 1e6,
             .peak_rss_mib = usage.ru_maxrss / 1024.0};
  return true;
}

void print_row(const char* name, std::vector<double> values, const char* unit) {
  std::sort(values.begin(), values.end());
  std::printf("  %-40s %9.1f %9.1f %9.1f  %s\n", name, values[values.size() / 2], values.front(),
              values.back(), unit);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: bench_spine HOST RUNS WORK_DIR\n", stderr);
    return 2;
  }
  const std::string host = argv[1];
  const int runs = std::max(1, std::atoi(argv[2]));
  const fs::path work = argv[3];

  Figures warm_up{};
  run_once(host, work / "warm-up", warm_up);  // fills the page cache; not counted
  std::vector<double> to_setup_end, wall, rss;
  for (int run = 0; run < runs; ++run) {
    Figures figures{};
    if (run_once(host, work / ("run-" + std::to_string(run)), figures)) {
      to_setup_end.push_back(figures.to_setup_end_ms);
      wall.push_back(figures.wall_ms);
      rss.push_back(figures.peak_rss_mib);
    }
  }
  if (to_setup_end.empty()) {
    std::fputs("bench_spine: no run succeeded\n", stderr);
    return 1;
  }
  std::printf("Spine, empty setup step (%zu of %d runs, after one warm-up)\n", to_setup_end.size(),
              runs);
  std::printf("  %-40s %9s %9s %9s\n", "figure", "median", "min", "max");
  print_row("process start -> end of setup step", to_setup_end, "ms");
  print_row("whole process (wall)", wall, "ms");
  print_row("peak RSS of the shell process", rss, "MiB");
  return 0;
}
