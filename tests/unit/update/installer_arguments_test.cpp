#include "update/installer_arguments.hpp"

#include <gtest/gtest.h>

namespace parvane::update {
namespace {

TEST(QuoteNsisArgument, QuotesAndEscapesForTheCRuntime) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"", R"("")"},
      {"with space", R"("with space")"},
      {"tab\there", "\"tab\there\""},
      {"/flag", R"("/flag")"},
      {R"(C:\Users\A B\file.txt)", R"("C:\Users\A B\file.txt")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(back\"quote)", R"(back\\\"quote)"},
      {R"(trailing\)", R"(trailing\)"},
      {R"(C:\a b\)", R"("C:\a b\\")"},
      {R"(-a=b c)", R"("-a=b c")"},
  };
  for (const auto& [argument, quoted] : cases) {
    EXPECT_EQ(quote_nsis_argument(argument), quoted) << argument;
  }
}

TEST(QuoteMsiPropertyValue, DoublesQuotesAndWrapsValuesWithSpaces) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"", R"("""")"},
      {"with space", R"(""with space"")"},
      {R"(-a=b c)", R"(-a=""b c"")"},
      {R"(-a=b=c d)", R"(-a=""b=c d"")"},
      {R"(-flag c)", R"(""-flag c"")"},
      {R"(say"hi)", R"(""say""""hi"")"},
      {R"(-k="v")", R"(-k=""""""v"""""")"},
  };
  for (const auto& [argument, quoted] : cases) {
    EXPECT_EQ(quote_msi_property_value(argument), quoted) << argument;
  }
}

std::string joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    text += (text.empty() ? "" : " ") + argument;
  }
  return text;
}

TEST(InstallerArguments, AShellStartedWithoutArgumentsInPassiveMode) {
  EXPECT_EQ(joined(installer_arguments({.kind = InstallerKind::nsis, .path = "C:/t/setup.exe"},
                                       InstallMode::passive, {"shell.exe"}, {})),
            "/P /R /UPDATE /ARGS");
  EXPECT_EQ(joined(installer_arguments({.kind = InstallerKind::msi, .path = "C:/t/p.msi"},
                                       InstallMode::passive, {"shell.exe"}, {})),
            R"(/i C:/t/p.msi /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")");
}

TEST(InstallerArguments, EveryModeForBothKindsPassesTheProcessArgumentsOn) {
  const std::vector<std::string> process = {"shell.exe", R"(C:\Users\A B\f.txt)", "-a=b c", "x"};
  const std::vector<std::string> extra = {"/D=1"};
  const InstallerFile exe{.kind = InstallerKind::nsis, .path = "C:/t/setup.exe"};
  const InstallerFile msi{.kind = InstallerKind::msi, .path = "C:/Users/A B/t/p.msi"};
  struct Case {
    const InstallerFile* installer;
    InstallMode mode;
    const char* expected;
  };
  const Case cases[] = {
      {&exe, InstallMode::basic_ui, R"(/UPDATE /ARGS "C:\Users\A B\f.txt" "-a=b c" x /D=1)"},
      {&exe, InstallMode::quiet, R"(/S /R /UPDATE /ARGS "C:\Users\A B\f.txt" "-a=b c" x /D=1)"},
      {&exe, InstallMode::passive, R"(/P /R /UPDATE /ARGS "C:\Users\A B\f.txt" "-a=b c" x /D=1)"},
      {&msi, InstallMode::basic_ui,
       R"(/i "C:/Users/A B/t/p.msi" /qb+ /promptrestart /D=1 AUTOLAUNCHAPP=True )"
       R"(LAUNCHAPPARGS="""C:\Users\A B\f.txt"" -a=""b c"" x")"},
      {&msi, InstallMode::quiet,
       R"(/i "C:/Users/A B/t/p.msi" /quiet /promptrestart /D=1 AUTOLAUNCHAPP=True )"
       R"(LAUNCHAPPARGS="""C:\Users\A B\f.txt"" -a=""b c"" x")"},
      {&msi, InstallMode::passive,
       R"(/i "C:/Users/A B/t/p.msi" /passive /promptrestart /D=1 AUTOLAUNCHAPP=True )"
       R"(LAUNCHAPPARGS="""C:\Users\A B\f.txt"" -a=""b c"" x")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(joined(installer_arguments(*c.installer, c.mode, process, extra)), c.expected);
  }
}

}  // namespace
}  // namespace parvane::update
