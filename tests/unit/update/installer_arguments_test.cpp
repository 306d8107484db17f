/*
 * Checks how installer_arguments builds the command line for both installer kinds from the install
 * mode, the configured extra arguments and the arguments of the program to restart. The program's
 * arguments travel as one encoded token, which must pass through every parser on the way and
 * decode to the same list. The helpers build one call for each kind, put the program's path in
 * front of the arguments and join the result for comparison.
 */
#include "update/installer_arguments.hpp"

#include <gtest/gtest.h>

#include "platform/windows_command_line.hpp"

namespace parvane::update {
namespace {

// Arguments a user or the system can hand the shell, each meant to break one reading.
const std::vector<std::string> kOddArguments = {
    R"(x" /S "y)",
    R"(x" /NCRC "y)",
    R"(x" /D=C:\evil)",
    R"(x" /S /D=C:\evil)",
    "/S",
    R"(/D=C:\x)",
    R"(C:\my dir\)",
    "after the folder",
    R"(a\\"b)",
    R"(a\\\")",
    "tab\there",
    "new\nline",
    "",
    "-a=b c",
    "Gr\xC3\xBC\xC3\x9F"
    "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
    "lone \xED\xA0\x80 surrogate",
    "%41 %u0041 [ProductName] $INSTDIR",
    "/ARGS",
};

InstallerCall nsis_call(InstallMode mode = InstallMode::passive) {
  return {.installer = {.kind = InstallerKind::nsis, .path = "C:/t/setup.exe"},
          .program = "C:/t/setup.exe",
          .restarts = "C:/Users/a/AppData/Local/Parvane/tessory-shell.exe",
          .mode = mode};
}

InstallerCall msi_call(InstallMode mode = InstallMode::passive) {
  return {.installer = {.kind = InstallerKind::msi, .path = "C:/Users/A B/t/p.msi"},
          .program = "C:/Windows/System32/msiexec.exe",
          .restarts = "C:/Users/a/AppData/Local/Parvane/tessory-shell.exe",
          .mode = mode};
}

// installer_arguments expects a whole process argument list, whose first element is the program
// and is not carried over. Refusals therefore count from the element after it.
std::vector<std::string> with_program(const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"C:/Parvane/tessory-shell.exe"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

// Adds no quotes of its own: any quotes in the expected text were already part of an element.
std::string joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    text += (text.empty() ? "" : " ") + argument;
  }
  return text;
}

// With nothing to carry, /ARGS stays as the last word with no token after it, while the Windows
// Installer property is written with an empty quoted value.
TEST(InstallerArguments, AShellStartedWithoutArgumentsInPassiveMode) {
  EXPECT_EQ(joined(installer_arguments(nsis_call(), with_program({}), {}).value()),
            "/P /R /UPDATE /ARGS");
  EXPECT_EQ(
      joined(installer_arguments(msi_call(), with_program({}), {}).value()),
      R"(/i "C:/Users/A B/t/p.msi" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")");
}

TEST(InstallerArguments, BothInstallersCarryEveryArgumentInOneThatNoParserSplits) {
  const std::vector<std::string> nsis =
      installer_arguments(nsis_call(), with_program(kOddArguments), {}).value();
  const std::vector<std::string> msi =
      installer_arguments(msi_call(), with_program(kOddArguments), {}).value();
  // The four switches and one token for the executable; for the package /i, its path, two switches
  // and two properties. The count does not grow with the number of program arguments.
  ASSERT_EQ(nsis.size(), 5u);
  EXPECT_EQ(joined({nsis.begin(), nsis.end() - 1}), "/P /R /UPDATE /ARGS");
  ASSERT_EQ(msi.size(), 6u);
  EXPECT_EQ(msi[4], "AUTOLAUNCHAPP=True");
  ASSERT_TRUE(msi[5].starts_with("LAUNCHAPPARGS=")) << msi[5];
  // LAUNCHAPPARGS= is 14 characters long, so the rest of that element is the bare token.
  for (const std::string& carried : {nsis.back(), msi[5].substr(14)}) {
    // Without spaces, quotes or slashes the NSIS stub sees one word that is not a switch and
    // msiexec one value it keeps whole; without brackets or braces Windows Installer formats
    // nothing in it.
    EXPECT_EQ(carried.find_first_of(" \t\"/[]{}"), std::string::npos) << carried;
    for (const char c : carried) {
      // Holds for printable ASCII only. A byte above 0x7F fails one of the two comparisons whether
      // char is signed or not.
      EXPECT_TRUE(c > 0x20 && c < 0x7F) << carried;
    }
    // The order, the empty argument and the lone surrogate all have to survive the round trip.
    EXPECT_EQ(os::decode_command_line_argument(carried), kOddArguments);
  }
}

// Quiet mode gives /S for the executable and /quiet for the package. Basic UI gives /qb+ for the
// package, but for the executable it adds no switch and also leaves out /R.
TEST(InstallerArguments, ConfiguredArgumentsGoToTheInstallerBeforeTheProgramsOwn) {
  const std::vector<std::string> extra = {"/NCRC", "TARGETDIR=x"};
  EXPECT_EQ(
      joined(
          installer_arguments(nsis_call(InstallMode::quiet), with_program({"a"}), extra).value()),
      "/S /R /UPDATE /NCRC TARGETDIR=x /ARGS --tessory-shell-arguments=a");
  EXPECT_EQ(
      joined(
          installer_arguments(nsis_call(InstallMode::basic_ui), with_program({}), extra).value()),
      "/UPDATE /NCRC TARGETDIR=x /ARGS");
  EXPECT_EQ(
      joined(installer_arguments(msi_call(InstallMode::quiet), with_program({"a"}), extra).value()),
      R"(/i "C:/Users/A B/t/p.msi" /quiet /promptrestart /NCRC TARGETDIR=x )"
      R"(AUTOLAUNCHAPP=True LAUNCHAPPARGS=--tessory-shell-arguments=a)");
  EXPECT_EQ(
      joined(installer_arguments(msi_call(InstallMode::basic_ui), with_program({}), {}).value()),
      R"(/i "C:/Users/A B/t/p.msi" /qb+ /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")");
}

TEST(InstallerArguments, RefusesWhatAFormCannotCarry) {
  struct Case {
    InstallerCall call;
    std::vector<std::string> arguments;
    const char* refusal;  // empty: carried
  };
  // The length of 3 keeps the NUL and the b behind it in the string.
  const std::string nul_inside("a\0b", 3);
  InstallerCall deep_installer = nsis_call();
  // The path is 3 + 900 + 6 = 909 characters. In quotes it takes 911, the switches with their
  // spaces 21 and the token 26 + 100, which gives the 1058 of the expected message.
  deep_installer.program = deep_installer.installer.path = "C:/" + std::string(900, 'p') + "/s.exe";
  // The restarted program's line adds 79 characters to a run of plain letters: its 50-character
  // path, two quotes, a space and the 26 characters of --tessory-shell-arguments=. So 1,500
  // letters make 1579 and are too long for the executable but not for the package, 900 make 979
  // and fit the limit of 1023, and 32,700 make 32779, past even the package's limit of 32766.
  const Case cases[] = {
      {nsis_call(),
       {std::string(1'500, 'a')},
       "The update cannot be installed: the restarted program's command line would be 1579 "
       "characters long, more than the 1023 it can be."},
      // Each quote takes three characters.
      {nsis_call(),
       {std::string(320, '"')},
       "The update cannot be installed: the restarted program's command line would be 1359 "
       "characters long, more than the 1023 it can be."},
      // The restarted program's line fits, the installer's own does not.
      {deep_installer,
       {std::string(100, 'a')},
       "The update cannot be installed: the installer's command line would be 1058 characters "
       "long, more than the 1023 it can be."},
      {nsis_call(), {std::string(900, 'a')}, ""},
      {msi_call(), {std::string(1'500, 'a')}, ""},
      {msi_call(),
       {std::string(32'700, 'a')},
       "The update cannot be installed: the restarted program's command line would be 32779 "
       "characters long, more than the 32766 it can be."},
      {nsis_call(),
       {"fine", nul_inside},
       "The update cannot be installed: program argument 2 is not text the installer can pass "
       "on."},
      {msi_call(),
       {"\xFF"},
       "The update cannot be installed: program argument 1 is not text the installer can pass "
       "on."},
  };
  for (const Case& c : cases) {
    const auto result = installer_arguments(c.call, with_program(c.arguments), {});
    if (std::string(c.refusal).empty()) {
      EXPECT_TRUE(result.ok()) << result.error().message();
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().message(), c.refusal);
    }
  }
}

}  // namespace
}  // namespace parvane::update
