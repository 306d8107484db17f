// Start-up of the real shell against what it is made of and against Chromium, on the sample
// page served by a server that takes a while to boot (WEBAPP_BOOT_DELAY_MS, inherited by every
// server started here). Each round runs the four kinds once, interleaved, each in fresh HOME and
// XDG folders under WORK_DIR:
//   shell:  starts APP_DIR/tessory-shell (laid out with node_probe as resources/node) and notes
//           when the probe ran, when its first web process started and when one had loaded the
//           web-process extension, when the server listened, when the window was mapped, when
//           the page was requested and when it reported its load event; counts the web processes
//           started; samples the PSS of the shell's process tree without the server; closes the
//           window with a real close request (X_CLOSE_WINDOW).
//   server: starts the sample server (SERVER_JS) alone and notes when it first accepts a
//           connection.
//   bare:   starts the sample server, waits until it listens, then starts BARE_WEB_VIEW (WebKitGTK
//           and nothing else) on it and notes when the page reported its load event.
//   chromium: the same with Chromium in app mode; samples the PSS of Chromium's process tree.
// Every server loads REQUEST_PROBE_JS (request_probe.js), which notes when the page is requested.
// Usage: bench_startup APP_DIR X_CLOSE_WINDOW BARE_WEB_VIEW SERVER_JS REQUEST_PROBE_JS RUNS
// WORK_DIR Environment: NODE_PROBE_TARGET (the real node), CHROMIUM (default "chromium"),
// WEBAPP_BOOT_DELAY_MS; a display.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_environment.hpp"
#include "startup_trace.hpp"

namespace {

namespace fs = std::filesystem;
using bench::Env;
using bench::fresh_environment;
using bench::realtime_ns;
using bench::spawn;

constexpr long long kMs = 1'000'000;  // nanoseconds
constexpr long long kPageLimit = 60'000 * kMs;
constexpr long long kSampleEvery = 100 * kMs;
constexpr long long kSampleAfterPage = 1'000 * kMs;
// How the shell's web-process extension and main window are recognised from outside.
constexpr const char* kWebExtensionFile = "libparvane-web-extension.so";
constexpr const char* kWindowTitle = "Parvane";

void sleep_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool wait_exit(pid_t pid, int limit_ms) {
  for (int waited = 0; waited < limit_ms; waited += 10) {
    const pid_t ended = waitpid(pid, nullptr, WNOHANG);
    if (ended == pid || (ended < 0 && errno == ECHILD)) {  // ECHILD: reaped already
      return true;
    }
    sleep_ms(10);
  }
  return false;
}

struct ProcessInfo {
  pid_t parent;
  pid_t session;
  std::string name;
  std::string command_line;  // arguments joined with spaces
};

std::map<pid_t, ProcessInfo> processes() {
  std::map<pid_t, ProcessInfo> all;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string id = entry.path().filename().string();
    if (id.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream file(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(file)), {});
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) {
      continue;  // ended meanwhile
    }
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0, group = 0, session = 0;
    rest >> state >> parent >> group >> session;
    std::ifstream arguments(entry.path() / "cmdline");
    std::string command_line((std::istreambuf_iterator<char>(arguments)), {});
    std::replace(command_line.begin(), command_line.end(), '\0', ' ');
    all[std::stoi(id)] = {parent, session, stat.substr(open + 1, close - open - 1), command_line};
  }
  return all;
}

// The root, its descendants, the members of its session and the processes whose command line
// holds `marker` (Chromium's crash handlers detach themselves, but name the run's HOME), without
// any subtree whose top process is named `excluded`.
struct TreeFilter {
  std::string excluded;
  std::string marker;
};

std::vector<pid_t> process_tree(pid_t root, const TreeFilter& filter) {
  const std::map<pid_t, ProcessInfo> all = processes();
  std::vector<pid_t> tree;
  for (const auto& [pid, info] : all) {
    bool member =
        info.session == root ||
        (!filter.marker.empty() && info.command_line.find(filter.marker) != std::string::npos);
    for (pid_t up = pid; all.contains(up); up = all.at(up).parent) {
      if (all.at(up).name == filter.excluded) {
        member = false;
        break;
      }
      if (up == root) {
        member = true;
        break;
      }
    }
    if (member) {
      tree.push_back(pid);
    }
  }
  return tree;
}

long long pss_kib(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("Pss:", 0) == 0) {
      return std::atoll(line.c_str() + 4);
    }
  }
  return 0;
}

long long tree_pss_kib(pid_t root, const TreeFilter& filter) {
  long long sum = 0;
  for (pid_t pid : process_tree(root, filter)) {
    sum += pss_kib(pid);
  }
  return sum;
}

void end_tree(pid_t root, const TreeFilter& filter) {
  for (pid_t pid : process_tree(root, filter)) {
    kill(pid, SIGKILL);
  }
}

// The `at` (ms since the epoch) of the first line of the report file with this event.
std::optional<long long> event_at(const fs::path& report, const std::string& event) {
  std::ifstream file(report);
  std::string line;
  while (std::getline(file, line)) {
    const auto json = nlohmann::json::parse(line, nullptr, false);
    if (json.is_object() && json.value("event", "") == event && json.contains("at")) {
      return json["at"].get<long long>();
    }
  }
  return std::nullopt;
}

std::uint16_t free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// Waits for the page's load report while sampling the PSS of the tree at `root`, and goes on
// sampling for a while after it. Returns the page's `at`, or nothing when the page never
// reported or `root` ended first.
struct Watch {
  std::optional<long long> page_at;
  long long peak_pss_kib = 0;
};

Watch watch(pid_t root, const TreeFilter& filter, const fs::path& report,
            const std::function<void()>& look = {}) {
  Watch result;
  const long long start = realtime_ns();
  long long next_sample = start;
  std::optional<long long> stop_at;
  while (true) {
    if (look && !stop_at) {
      look();
    }
    const long long now = realtime_ns();
    if (now >= next_sample) {
      result.peak_pss_kib = std::max(result.peak_pss_kib, tree_pss_kib(root, filter));
      next_sample = now + kSampleEvery;
    }
    if (!stop_at) {
      result.page_at = event_at(report, "page");
      if (result.page_at) {
        stop_at = now + kSampleAfterPage;
      }
    }
    if ((stop_at && now >= *stop_at) || (!stop_at && now - start > kPageLimit) ||
        kill(root, 0) != 0) {
      return result;
    }
    if (int status = 0; waitpid(root, &status, WNOHANG) == root) {
      result.page_at.reset();  // ended before we were done with it
      return result;
    }
    sleep_ms(10);
  }
}

struct Setup {
  fs::path app;
  std::string close_window;
  std::string bare_web_view;
  std::string server_js;
  std::string request_probe_js;
  std::string node;
  std::string chromium;
  fs::path work;
};

// Milestones in ms after the shell's exec, in the order a start-up meets them when it goes well.
struct ShellRun {
  double to_server_ms;       // server process started (the probe ran)
  double to_web_process_ms;  // the first web process started
  double to_extension_ms;    // a web process has the web-process extension mapped
  double to_listening_ms;    // the server listens
  double to_window_ms;       // the window is mapped
  double to_request_ms;      // the page's GET / reaches the server
  double to_page_ms;         // the page reported its load event
  double web_processes;      // web processes started during the run
  double peak_pss_mib;
};

std::optional<ShellRun> run_shell(const Setup& setup, const fs::path& dir) {
  Env env = fresh_environment(dir);
  const fs::path report = dir / "report.jsonl";
  const fs::path probe = dir / "probe.txt";
  env["WEBAPP_REPORT_FILE"] = report.string();
  env["NODE_PROBE_RECORD"] = probe.string();
  env["NODE_PROBE_TARGET"] = setup.node;
  env["NODE_OPTIONS"] = "--require=" + setup.request_probe_js;

  const long long start = realtime_ns();
  const pid_t shell = spawn({(setup.app / "tessory-shell").string()}, env, dir / "shell.out");
  const TreeFilter shell_tree{.excluded = "node"};
  bench::StartupTrace trace(shell, shell_tree.excluded, kWebExtensionFile, kWindowTitle);
  const Watch seen = watch(shell, shell_tree, report, [&] { trace.poll(); });

  const pid_t closer = spawn({setup.close_window, "Parvane"}, env, dir / "close.out");
  wait_exit(closer, 10'000);
  if (!wait_exit(shell, 10'000)) {
    std::fprintf(stderr, "bench_startup: the shell did not end on a close request (%s)\n",
                 dir.c_str());
    end_tree(shell, shell_tree);
    wait_exit(shell, 5'000);
  }
  end_tree(shell, shell_tree);
  pid_t server = 0;
  long long server_start = 0;
  std::ifstream(probe) >> server >> server_start;
  if (server > 0) {
    end_tree(server, {});  // normally the shell has ended it already
  }

  const std::optional<long long> listening_at = event_at(report, "listening");
  const std::optional<long long> request_at = event_at(report, "document-request");
  if (!seen.page_at || !listening_at || !request_at || server_start == 0) {
    std::fprintf(stderr, "bench_startup: shell run in %s saw no page\n", dir.c_str());
    return std::nullopt;
  }
  if (!trace.first_web_process_at_ms() || !trace.extension_loaded_at_ms() ||
      !trace.window_mapped_at_ms()) {
    std::fprintf(stderr, "bench_startup: shell run in %s: no web process, extension or window\n",
                 dir.c_str());
    return std::nullopt;
  }
  const double exec_ms = start / 1e6;
  return ShellRun{
      .to_server_ms = (server_start - start) / 1e6,
      .to_web_process_ms = *trace.first_web_process_at_ms() - exec_ms,
      .to_extension_ms = *trace.extension_loaded_at_ms() - exec_ms,
      .to_listening_ms = *listening_at - exec_ms,
      .to_window_ms = *trace.window_mapped_at_ms() - exec_ms,
      .to_request_ms = *request_at - exec_ms,
      .to_page_ms = *seen.page_at - exec_ms,
      .web_processes = static_cast<double>(trace.web_processes()),
      .peak_pss_mib = seen.peak_pss_kib / 1024.0,
  };
}

// The sample server on a free port, listening, with its report file in `dir`.
struct Server {
  pid_t pid;
  std::uint16_t port;
  fs::path report;
};

pid_t start_server(const Setup& setup, const fs::path& dir, const Env& env, std::uint16_t port) {
  Env server_env = env;
  server_env["HOSTNAME"] = "127.0.0.1";
  server_env["PORT"] = std::to_string(port);
  server_env["WEBAPP_REPORT_FILE"] = (dir / "report.jsonl").string();
  server_env["NODE_OPTIONS"] = "--require=" + setup.request_probe_js;
  return spawn({setup.node, setup.server_js}, server_env, dir / "server.out");
}

bool accepts(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// Exec of the server alone to its first accepted connection, probed every millisecond as a
// readiness wait would.
std::optional<double> run_server_alone(const Setup& setup, const fs::path& dir) {
  const Env env = fresh_environment(dir);
  const std::uint16_t port = free_port();
  const long long start = realtime_ns();
  const pid_t server = start_server(setup, dir, env, port);
  std::optional<double> accepted_ms;
  while (realtime_ns() - start < kPageLimit && waitpid(server, nullptr, WNOHANG) == 0) {
    if (accepts(port)) {
      accepted_ms = (realtime_ns() - start) / 1e6;
      break;
    }
    sleep_ms(1);
  }
  end_tree(server, {});
  wait_exit(server, 5'000);
  if (!accepted_ms) {
    std::fprintf(stderr, "bench_startup: server run in %s never accepted\n", dir.c_str());
  }
  return accepted_ms;
}

enum class Peer { bare_web_view, chromium };

struct PeerRun {
  double to_page_ms;     // peer exec -> page loaded, server already listening
  double to_request_ms;  // peer exec -> GET / arrives
  double peak_pss_mib;
};

std::optional<PeerRun> run_peer(const Setup& setup, Peer peer, const fs::path& dir) {
  Env env = fresh_environment(dir);
  const fs::path report = dir / "report.jsonl";
  const std::uint16_t port = free_port();
  const pid_t server = start_server(setup, dir, env, port);
  for (int waited = 0; waited < 20'000 && !event_at(report, "listening"); waited += 10) {
    sleep_ms(10);
  }

  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  const long long start = realtime_ns();
  const pid_t root = peer == Peer::chromium
                         ? spawn({setup.chromium, "--no-sandbox", "--disable-gpu", "--no-first-run",
                                  "--disable-background-networking", "--disable-component-update",
                                  "--disable-sync", "--disable-quic",
                                  "--user-data-dir=" + (dir / "profile").string(), "--app=" + url},
                                 env, dir / "peer.out")
                         : spawn({setup.bare_web_view, url}, env, dir / "peer.out");
  const TreeFilter tree{.marker = (dir / "home").string() + "/"};
  const Watch seen = watch(root, tree, report);

  kill(-root, SIGTERM);
  if (!wait_exit(root, 5'000)) {
    kill(-root, SIGKILL);
    wait_exit(root, 5'000);
  }
  end_tree(root, tree);
  end_tree(server, {});
  wait_exit(server, 5'000);

  const std::optional<long long> request_at = event_at(report, "document-request");
  if (!seen.page_at || !request_at) {
    std::fprintf(stderr, "bench_startup: peer run in %s saw no page\n", dir.c_str());
    return std::nullopt;
  }
  return PeerRun{.to_page_ms = *seen.page_at - start / 1e6,
                 .to_request_ms = *request_at - start / 1e6,
                 .peak_pss_mib = seen.peak_pss_kib / 1024.0};
}

struct Summary {
  double median, min, max;
};

Summary summarize(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

void print_row(const char* name, const Summary& s, const char* unit, const std::string& target) {
  std::printf("  %-52s %8.1f %8.1f %8.1f %-4s %s\n", name, s.median, s.min, s.max, unit,
              target.c_str());
}

// A ratio of medians, against its target.
void print_ratio(const char* name, double ratio, double limit) {
  std::printf("  %-52s %8.2f %8s %8s %-4s <= %.2f: %s\n", name, ratio, "", "", "x", limit,
              ratio <= limit ? "met" : "not met");
}

std::string ratio_text(double ratio, double limit, const char* peer) {
  char text[96];
  std::snprintf(text, sizeof text, "%.2f x %s (target <= %.2f x: %s)", ratio, peer, limit,
                ratio <= limit ? "met" : "not met");
  return text;
}

std::string load_text() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fputs(
        "usage: bench_startup APP_DIR X_CLOSE_WINDOW BARE_WEB_VIEW SERVER_JS REQUEST_PROBE_JS RUNS "
        "WORK_DIR\n",
        stderr);
    return 2;
  }
  const char* node = std::getenv("NODE_PROBE_TARGET");
  const char* chromium = std::getenv("CHROMIUM");
  const char* boot_delay = std::getenv("WEBAPP_BOOT_DELAY_MS");
  const Setup setup{.app = argv[1],
                    .close_window = argv[2],
                    .bare_web_view = argv[3],
                    .server_js = argv[4],
                    .request_probe_js = argv[5],
                    .node = node ? node : "/usr/bin/node",
                    .chromium = chromium ? chromium : "chromium",
                    .work = argv[7]};
  const int runs = std::max(1, std::atoi(argv[6]));
  signal(SIGPIPE, SIG_IGN);
  const std::string load_before = load_text();

  // One run of each fills the page cache; it is not counted.
  run_shell(setup, setup.work / "warm-up-shell");
  run_server_alone(setup, setup.work / "warm-up-server");
  run_peer(setup, Peer::bare_web_view, setup.work / "warm-up-bare");
  run_peer(setup, Peer::chromium, setup.work / "warm-up-chromium");
  std::vector<ShellRun> shell;
  std::vector<double> server;
  std::vector<PeerRun> bare;
  std::vector<PeerRun> peer;
  for (int run = 0; run < runs; ++run) {
    const std::string suffix = std::to_string(run);
    if (auto result = run_shell(setup, setup.work / ("shell-" + suffix))) {
      shell.push_back(*result);
    }
    if (auto result = run_server_alone(setup, setup.work / ("server-" + suffix))) {
      server.push_back(*result);
    }
    if (auto result = run_peer(setup, Peer::bare_web_view, setup.work / ("bare-" + suffix))) {
      bare.push_back(*result);
    }
    if (auto result = run_peer(setup, Peer::chromium, setup.work / ("chromium-" + suffix))) {
      peer.push_back(*result);
    }
  }
  if (shell.empty() || server.empty() || bare.empty() || peer.empty()) {
    std::fputs("bench_startup: no complete run of some kind\n", stderr);
    return 1;
  }

  const auto column = [](const auto& rows, auto member) {
    std::vector<double> values;
    for (const auto& row : rows) {
      values.push_back(row.*member);
    }
    return summarize(values);
  };
  // Medians of each run's own step, not differences of medians.
  const auto step = [&](auto from, auto to) {
    std::vector<double> values;
    for (const ShellRun& row : shell) {
      values.push_back(row.*to - row.*from);
    }
    return summarize(values);
  };
  const Summary shell_to_page = column(shell, &ShellRun::to_page_ms);
  const Summary shell_pss = column(shell, &ShellRun::peak_pss_mib);
  const Summary web_processes = column(shell, &ShellRun::web_processes);
  const Summary listening_to_request = step(&ShellRun::to_listening_ms, &ShellRun::to_request_ms);
  const Summary server_alone = summarize(server);
  const Summary bare_to_page = column(bare, &PeerRun::to_page_ms);
  const Summary bare_to_request = column(bare, &PeerRun::to_request_ms);
  const Summary peer_to_page = column(peer, &PeerRun::to_page_ms);
  const Summary peer_to_request = column(peer, &PeerRun::to_request_ms);
  const Summary peer_pss = column(peer, &PeerRun::peak_pss_mib);
  const double limit = std::max(server_alone.median, bare_to_page.median);

  std::printf(
      "Start-up on the sample page, server boot delay %s ms: %zu shell, %zu server, %zu bare "
      "web view and %zu Chromium runs of %d, interleaved, after one warm-up each; load %s "
      "before, %s after\n",
      boot_delay ? boot_delay : "0", shell.size(), server.size(), bare.size(), peer.size(), runs,
      load_before.c_str(), load_text().c_str());
  std::printf("  %-52s %8s %8s %8s %-4s %s\n", "figure", "median", "min", "max", "", "target");
  print_row("shell: exec -> page loaded", shell_to_page, "ms", "");
  print_row("server alone: exec -> first accepted connection", server_alone, "ms", "");
  print_row("bare web view on a running server: exec -> loaded", bare_to_page, "ms", "");
  print_row("Chromium --app on a running server: exec -> loaded", peer_to_page, "ms", "");
  print_ratio("shell / max(server alone, bare web view)", shell_to_page.median / limit, 1.15);
  print_ratio("shell / Chromium", shell_to_page.median / peer_to_page.median, 1.0);
  std::printf("  the shell's split, ms after exec:\n");
  const Summary to_server = column(shell, &ShellRun::to_server_ms);
  print_row("shell: exec -> server process started", to_server, "ms",
            std::string("< 10 ms: ") + (to_server.median < 10 ? "met" : "not met"));
  print_row("shell: exec -> first web process started", column(shell, &ShellRun::to_web_process_ms),
            "ms", "");
  print_row("shell: exec -> web-process extension loaded",
            column(shell, &ShellRun::to_extension_ms), "ms", "");
  print_row("shell: exec -> server listening", column(shell, &ShellRun::to_listening_ms), "ms", "");
  print_row("shell: exec -> window shown", column(shell, &ShellRun::to_window_ms), "ms", "");
  print_row("shell: exec -> page requested (GET /)", column(shell, &ShellRun::to_request_ms), "ms",
            "");
  print_row("shell: exec -> page loaded", shell_to_page, "ms", "");
  std::printf("  the shell's steps, each run's own:\n");
  // Positive: the engine came up after the server, and the page waited for the engine rather
  // than for the readiness poll.
  print_row("shell: server listening -> web-process extension loaded",
            step(&ShellRun::to_listening_ms, &ShellRun::to_extension_ms), "ms", "");
  print_row("shell: server listening -> window shown",
            step(&ShellRun::to_listening_ms, &ShellRun::to_window_ms), "ms", "");
  print_row("shell: window shown -> page requested",
            step(&ShellRun::to_window_ms, &ShellRun::to_request_ms), "ms", "");
  print_row("shell: server listening -> page requested", listening_to_request, "ms",
            std::string("<= one poll (120 ms): ") +
                (listening_to_request.median <= 120 ? "met" : "not met"));
  print_row("shell: page requested -> page loaded",
            step(&ShellRun::to_request_ms, &ShellRun::to_page_ms), "ms", "");
  print_row("shell: web processes started", web_processes, "",
            std::string("1, the prewarmed one: ") + (web_processes.max == 1 ? "met" : "not met"));
  // What the shell adds to the engine's own start, whatever the server does meanwhile.
  const double beyond_bare =
      column(shell, &ShellRun::to_request_ms).median - bare_to_request.median;
  std::printf("  %-52s %8.1f %8s %8s %-4s %s\n", "shell's page request beyond the bare web view's",
              beyond_bare, "", "", "ms", "(difference of medians)");
  std::printf("  the peers:\n");
  print_row("bare web view: exec -> page requested (GET /)", bare_to_request, "ms", "");
  print_row("Chromium: exec -> page requested (GET /)", peer_to_request, "ms", "");
  print_row("peak PSS, shell tree without the server", shell_pss, "MiB",
            ratio_text(shell_pss.median / peer_pss.median, 0.87, "Chromium"));
  print_row("peak PSS, Chromium tree", peer_pss, "MiB", "");
  return 0;
}
