/*
 * Checks how a program learns the installer kind stored inside it, first on bare field texts and
 * then on a real executable. The field tests call the reading functions in this process. The
 * MarkedProgram tests copy the probe to a temporary folder, run the marking script on the copy and
 * start it, so they compare what a patched program really prints.
 */
#include "appdef/recorded_installer_kind.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace parvane::appdef {
namespace {

using namespace std::string_literals;

// Each row is padded to the 16 bytes of the field: "nsis" takes 12 NULs, "msi" takes 13. The last
// row holds no NUL at all, and its "msi" prefix is not enough to match.
TEST(InstallerKindField, OnlyTheTwoKnownNamesCount) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"nsis"s + std::string(12, '\0'), "nsis"},
      {"msi"s + std::string(13, '\0'), "msi"},
      {std::string(16, '\0'), std::nullopt},
      {"NSIS"s + std::string(12, '\0'), std::nullopt},
      {"nsis2"s + std::string(11, '\0'), std::nullopt},
      {"exe"s + std::string(13, '\0'), std::nullopt},
      {"msi "s + std::string(12, '\0'), std::nullopt},
      {"\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"s, std::nullopt},
      // The text ends at the first NUL; what follows it is not looked at.
      {"msi\0nsis"s + std::string(8, '\0'), "msi"},
      {"msixnsis"s + std::string(8, 'x'), std::nullopt},
  };
  for (const auto& [field, kind] : cases) {
    EXPECT_EQ(installer_kind_from_field(field), kind) << field.c_str();
  }
}

TEST(InstallerKindField, AnUnpackagedProgramHasNone) {
  EXPECT_EQ(recorded_installer_kind(), std::nullopt);
}

// A small program that prints its own recorded kind, patched the way scripts/package patches
// the shell.
class MarkedProgram : public ::testing::Test {
 protected:
  testing::TempDir folder;
  const testing::fs::path program = folder / "installer_kind_probe";

  // Every test patches a fresh copy, so the probe in the build folder stays unmarked for the next
  // one.
  void SetUp() override {
    testing::fs::copy_file(testing::fs::path(PARVANE_BIN_DIR) / "installer_kind_probe", program);
  }

  int mark(const std::string& kind) {
    return testing::run_command(
               {PARVANE_SOURCE_DIR "/scripts/mark-installer-kind", program.string(), kind})
        .exit_code;
  }
  std::string reported_kind() {
    const testing::CommandResult run = testing::run_command({program.string()});
    EXPECT_EQ(run.exit_code, 0);
    return run.output;
  }
};

TEST_F(MarkedProgram, ReadsTheKindThePackagerWrote) {
  EXPECT_EQ(reported_kind(), "unknown\n");
  // Going from "nsis" to "msi" shortens the name: if the old bytes were left in place, the probe
  // would print "msis".
  const std::pair<std::string, std::string> marks[] = {
      {"nsis", "nsis\n"}, {"msi", "msi\n"}, {"nsis", "nsis\n"}};
  for (const auto& [kind, output] : marks) {
    ASSERT_EQ(mark(kind), 0) << kind;
    EXPECT_EQ(reported_kind(), output);
  }
}

TEST_F(MarkedProgram, TheMarkerRefusesOtherKindsAndLeavesTheProgramAlone) {
  const auto size = testing::fs::file_size(program);
  for (const std::string kind : {"exe", "NSIS", "msix", "unknown-kind-that-is-long", ""}) {
    EXPECT_NE(mark(kind), 0) << kind;
  }
  EXPECT_EQ(testing::fs::file_size(program), size);
  EXPECT_EQ(reported_kind(), "unknown\n");
}

TEST_F(MarkedProgram, AFileWithoutTheTagIsRefused) {
  { std::ofstream(program, std::ios::trunc) << "no marker here"; }
  // The stream above closes at the end of its block, which puts the text on disk before the script
  // opens the file.
  EXPECT_NE(mark("nsis"), 0);
  std::ifstream in(program);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "no marker here");
}

}  // namespace
}  // namespace parvane::appdef
