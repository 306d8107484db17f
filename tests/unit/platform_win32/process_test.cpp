/*
 * Tests starting, stopping and watching processes on Windows with a helper program that writes
 * down what it was given. spawn_detached or shell_execute starts the helper, which leaves a UTF-16
 * report in the file named by its first argument, and read_report turns that into fields to
 * compare. The lifetime tests start it with "--wait" so that it sleeps until ended, and follow it
 * through an Observer, whose handle does not depend on the Process under test. An Observer has to
 * be made while that Process still exists.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <sstream>

#include "platform/os.hpp"
#include "support/temp_dir.hpp"

namespace parvane::os {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

// The helper is looked for beside the running test program, so the two must be placed in the same
// folder.
fs::path child_program() {
  return executable_path().value().parent_path() / L"win32_test_child.exe";
}

// Our own handle to a child, to wait for it and read its exit code whatever Process does.
class Observer {
 public:
  // A quick child may have ended already; its id can still be opened as long as some handle to it
  // is held. The three rights serve waiting, reading the exit code and kill().
  explicit Observer(const Process& process)
      : handle_(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE,
                              FALSE, static_cast<DWORD>(process.id()))) {}
  ~Observer() {
    if (handle_ != nullptr) {
      ::CloseHandle(handle_);
    }
  }
  // A copy would close the same handle a second time.
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;

  bool valid() const { return handle_ != nullptr; }
  // A zero timeout makes this a look and not a wait.
  bool ended() const { return ::WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }
  // Bounded only so that a broken launch fails the test instead of hanging it.
  bool wait_for_end() const { return ::WaitForSingleObject(handle_, 60000) == WAIT_OBJECT_0; }
  DWORD exit_code() const {
    // The system reports a placeholder code while the process still runs, so callers use this only
    // after wait_for_end().
    DWORD code = 0;
    ::GetExitCodeProcess(handle_, &code);
    return code;
  }
  // Ends the child with exit code 9, which sets it apart from a normal end with 0 and from the 1
  // that terminate() gives. The exit watch test relies on this number.
  void kill() const { ::TerminateProcess(handle_, 9); }

 private:
  HANDLE handle_;
};

// The child's report: its lines by label, the environment block split into its entries.
struct Report {
  std::wstring command_line;
  std::vector<std::wstring> arguments;
  std::wstring folder;
  std::wstring console;
  std::wstring input;
  std::vector<std::wstring> environment;
};

Report read_report(const fs::path& path) {
  const std::string bytes = read_text(path);
  // The helper writes its wide characters as raw bytes, so two bytes make one unit here.
  const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()),
                          bytes.size() / sizeof(wchar_t));
  Report report;
  std::wistringstream lines(text);
  // Only a newline ends a line, so the zeros between environment entries stay inside the one line
  // that holds the block.
  for (std::wstring line; std::getline(lines, line);) {
    // The first ": " separates label and value, so later ones remain part of the value. A line
    // without one becomes all label with an empty value.
    const std::size_t colon = line.find(L": ");
    const std::wstring label = line.substr(0, colon);
    const std::wstring value = colon == std::wstring::npos ? L"" : line.substr(colon + 2);
    if (label == L"command line") {
      report.command_line = value;
    } else if (label == L"argument") {
      report.arguments.push_back(value);
    } else if (label == L"folder") {
      report.folder = value;
    } else if (label == L"console") {
      report.console = value;
    } else if (label == L"input") {
      report.input = value;
    } else if (label == L"environment") {
      // Each entry ends with a zero: "A=1", zero, "B=2", zero gives two entries and no empty
      // third, because `start` then equals the size. Should the last zero be missing, substr stops
      // at the end of the text and the loop ends there too.
      for (std::size_t start = 0; start < value.size();) {
        const std::size_t end = value.find(L'\0', start);
        report.environment.push_back(value.substr(start, end - start));
        start = end == std::wstring::npos ? value.size() : end + 1;
      }
    }
  }
  return report;
}

TEST(SpawnDetached, GivesTheChildItsCommandLineFolderEnvironmentAndStreams) {
  TempDir dir;
  const fs::path report_path = dir / "report.txt";
  // The space and the accented letter show that the working folder is passed on as wide text and
  // in one piece.
  const fs::path work = dir / L"work folder \u00E9";
  fs::create_directory(work);
  const fs::path log = dir / "next-server.log";
  // Text already in the log shows at the end that the child appended and did not start the file
  // afresh.
  write_text(log, "earlier\n");
  Result<File> output = open_append_shared(log);
  ASSERT_TRUE(output.ok());
  // Output and error get separate handles to one file, and the order of the lines in it is checked
  // below.
  Result<File> errors = output->duplicate();
  ASSERT_TRUE(errors.ok());

  // An inheritable handle the child must not get: only its three streams are passed on.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const fs::path leak_target = dir / "not-inherited.txt";
  // The handle is open and marked inheritable during the start, and its value is passed after
  // "--leak". If the child had inherited it, the helper's write would put "leaked" into this file.
  HANDLE stray = ::CreateFileW(leak_target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(stray, INVALID_HANDLE_VALUE);

  // Each of these breaks under careless quoting: blanks, an empty argument, quotes, a backslash at
  // the end and backslashes before a quote.
  const std::vector<std::string> arguments = {
      path_to_text(report_path),
      "plain",
      "with space",
      "",
      "say \"hi\"",
      "trailing\\",
      "a\\\\b",
      "c\\\\\"d",
      "tab\there",
      "caf\xC3\xA9",
      "--leak",
      std::to_string(reinterpret_cast<std::uintptr_t>(stray))};
  // The names are out of order on purpose, one value holds an equals sign and another a lone
  // surrogate in its three-byte form.
  const Environment environment = {
      {"Zeta", "last"}, {"alpha", "1"}, {"PARVANE_LONE", "x\xED\xA0\x80y"}, {"Beta", "b=c"}};
  Result<Process> child = spawn_detached({.program = child_program(),
                                          .arguments = arguments,
                                          .working_directory = work,
                                          .environment = environment,
                                          .standard_output = &output.value(),
                                          .standard_error = &errors.value()});
  ::CloseHandle(stray);
  ASSERT_TRUE(child.ok()) << child.error().message();
  Observer observer(*child);
  ASSERT_TRUE(observer.valid());
  ASSERT_TRUE(observer.wait_for_end());
  EXPECT_EQ(observer.exit_code(), 0u);

  const Report report = read_report(report_path);
  // Searching backwards from position 0 can match only at the very start, so this checks for a
  // prefix: the quoted full path of the program and a space.
  EXPECT_EQ(report.command_line.rfind(L"\"" + child_program().native() + L"\" ", 0), 0u)
      << path_to_text(report.command_line);
  // The helper lists its arguments from the first one after the program name, so the counts match
  // without an offset.
  ASSERT_EQ(report.arguments.size(), arguments.size());
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    EXPECT_EQ(path_to_text(report.arguments[i]), arguments[i]);
  }
  EXPECT_EQ(fs::path(report.folder), work);
  EXPECT_EQ(report.console, L"none");
  // "empty" means that the child's read succeeded with zero bytes: its standard input exists and
  // is at its end, so a read does not hang.
  EXPECT_EQ(report.input, L"empty");
  // Sorted by name without regard to case, the lone surrogate passed on unchanged. Wine adds
  // variables of its own (WINE..., SystemRoot) after the block; Windows adds nothing.
  const std::vector<std::wstring> expected_environment = {L"alpha=1", L"Beta=b=c",
                                                          L"PARVANE_LONE=x\xD800y", L"Zeta=last"};
  // This has to stop the test, because the range taken below would otherwise reach past the end of
  // a shorter list.
  ASSERT_GE(report.environment.size(), expected_environment.size());
  EXPECT_EQ(std::vector(report.environment.begin(),
                        report.environment.begin() + expected_environment.size()),
            expected_environment);
  for (std::size_t i = expected_environment.size(); i < report.environment.size(); ++i) {
    EXPECT_TRUE(report.environment[i].starts_with(L"WINE") ||
                report.environment[i].starts_with(L"System"))
        << path_to_text(report.environment[i]);
  }
  EXPECT_EQ(read_text(log), "earlier\nchild output\nchild errors\n");
  EXPECT_EQ(read_text(leak_target), "");
}

TEST(SpawnDetached, ReportsAProgramThatCannotStart) {
  TempDir dir;
  Result<Process> child = spawn_detached({.program = dir / "missing.exe", .environment = {}});
  ASSERT_FALSE(child.ok());
  // Only the code is compared, since the wording can differ between systems; 2 is the code for a
  // file that is not found.
  EXPECT_NE(child.error().message().find("(os error 2)"), std::string::npos)
      << child.error().message();
}

TEST(ShellExecute, StartsTheProgramWithTheParametersAsOneCommandLine) {
  TempDir dir;
  const fs::path report_path = dir / "report.txt";
  // The installer hand-off joins its arguments into one text; the program splits them again.
  ASSERT_TRUE(
      shell_execute(child_program(), "\"" + path_to_text(report_path) + "\" /P \"two words\" -a=b")
          .ok());
  // The started program is not ours to wait for: its report is complete once it names the
  // current folder, the line after the arguments.
  for (int attempt = 0; attempt < 600 && read_report(report_path).folder.empty(); ++attempt) {
    ::Sleep(100);
  }
  // The quoted parts arrive without their quotes, and "two words" stays one argument.
  EXPECT_EQ(read_report(report_path).arguments,
            (std::vector<std::wstring>{report_path.wstring(), L"/P", L"two words", L"-a=b"}));
}

TEST(ShellExecute, ReportsAProgramThatDoesNotExist) {
  TempDir dir;
  const Result<void> started = shell_execute(dir / "missing.exe", "");
  ASSERT_FALSE(started.ok());
  EXPECT_NE(started.error().message().find("(os error "), std::string::npos);
}

TEST(CommandLine, StartsWithThisProgram) {
  const Result<std::vector<std::string>> arguments = command_line();
  ASSERT_TRUE(arguments.ok());
  ASSERT_FALSE(arguments->empty());
  // Only the file name is compared, because a program may have been started by a full or a
  // relative path.
  EXPECT_EQ(path_from_text(arguments->front()).filename(), L"unit_platform_win32.exe");
}

TEST(ProcessTerminate, EndsARunningChildWithExitCodeOne) {
  TempDir dir;
  Result<Process> child = spawn_detached({.program = child_program(),
                                          .arguments = {path_to_text(dir / "r"), "--wait"},
                                          .environment = current_environment()});
  ASSERT_TRUE(child.ok()) << child.error().message();
  Observer observer(*child);
  ASSERT_TRUE(observer.valid());
  // "--wait" keeps the helper asleep, so an end seen later is the work of terminate().
  EXPECT_FALSE(observer.ended());
  ASSERT_TRUE(child->terminate().ok());
  ASSERT_TRUE(observer.wait_for_end());
  // The helper would return 0 by itself, so 1 shows that it was ended from outside.
  EXPECT_EQ(observer.exit_code(), 1u);
}

TEST(ProcessHandle, ReleasingItLeavesTheChildRunning) {
  TempDir dir;
  // The optional lets the test destroy the Process at a chosen moment. The inner block sees to it
  // that the Result it was moved from is gone by then.
  std::optional<Process> child;
  {
    Result<Process> started = spawn_detached({.program = child_program(),
                                              .arguments = {path_to_text(dir / "r"), "--wait"},
                                              .environment = current_environment()});
    ASSERT_TRUE(started.ok()) << started.error().message();
    child.emplace(std::move(started.value()));
  }
  Observer observer(*child);
  ASSERT_TRUE(observer.valid());
  // The Observer was opened first because it needs the id; from here on only its own handle refers
  // to the child.
  child.reset();
  EXPECT_FALSE(observer.ended());
  // The child would otherwise sleep on after the test, as it is meant to outlive its Process.
  observer.kill();
  EXPECT_TRUE(observer.wait_for_end());
}

TEST(ProcessHandle, AChildThatEndsWithTheShellEndsWhenItsJobsLastHandleCloses) {
  // The system closes every handle of a shell that is killed; closing the job's only handle here
  // has the same effect.
  TempDir dir;
  std::optional<Process> child;
  {
    Result<Process> started = spawn_detached({.program = child_program(),
                                              .arguments = {path_to_text(dir / "r"), "--wait"},
                                              .environment = current_environment(),
                                              .end_with_shell = true});
    ASSERT_TRUE(started.ok()) << started.error().message();
    child.emplace(std::move(started.value()));
  }
  Observer observer(*child);
  ASSERT_TRUE(observer.valid());
  EXPECT_FALSE(observer.ended());
  // Destroying the Process is the only change between the two checks, so the end seen below comes
  // from closing the job's handle. There is no kill() here.
  child.reset();
  EXPECT_TRUE(observer.wait_for_end());
}

TEST(ProcessExitWatch, TellsTheExitCodeOnceTheChildHasEnded) {
  TempDir dir;
  Result<Process> child = spawn_detached({.program = child_program(),
                                          .arguments = {path_to_text(dir / "r"), "--wait"},
                                          .environment = current_environment()});
  ASSERT_TRUE(child.ok()) << child.error().message();
  Result<ProcessExitWatch> watch = child->exit_watch();
  ASSERT_TRUE(watch.ok()) << watch.error().message();
  // The helper cannot end by itself under "--wait", so a zero timeout must find no exit yet.
  EXPECT_EQ(watch->wait(std::chrono::milliseconds(0)), std::nullopt);
  // The temporary Observer lives for this one statement: it opens the child, ends it with code 9
  // and closes its handle again.
  Observer(*child).kill();
  // Ending a process is not complete when the call for it returns, so the watch waits without a
  // limit here instead of looking once.
  EXPECT_EQ(watch->wait(std::chrono::milliseconds(-1)), "exit code 9");
}

}  // namespace
}  // namespace parvane::os
