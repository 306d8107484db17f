/*
 * Turns packages signed on the spot into installer launches and checks every stage of that path.
 * Bytes go through verified() into an update folder, prepare_installer or install_update chooses
 * the installer and builds its program and parameters, and start_installer runs the result. The
 * two stages are kept apart: preparing may extract an archive or refuse, but starts nothing. Tests
 * that run a real installer use a fixture whose installer records its arguments in a file, so the
 * absence of that file shows that nothing ran.
 */
#include "update/install_update.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>

#include "platform/windows_command_line.hpp"
#include "stored_package.hpp"
#include "support/child_process.hpp"
#include "support/fake_installer.hpp"
#include "support/minisign_keys.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_archive.hpp"

namespace parvane::update {
namespace {

namespace fs = std::filesystem;
using testing::ZipEntry;

class InstallUpdate : public ::testing::Test {
 protected:
  // Downloaded into a new update folder in the temporary folder, as a download leaves it.
  VerifiedPackage verified(const std::string& bytes) {
    // Signs exactly the bytes it stores, so a refusal later in a test comes from the package's
    // content and not from its signature.
    return store_package(temp.path(), "1.2.0-rc.1", bytes, keys.sign(bytes), keys.pubkey_base64())
        .value();
  }

  PendingUpdate update() {
    // The first process argument is the program itself. With nothing after it, the installer's
    // parameters end in a bare /ARGS and the Windows Installer's LAUNCHAPPARGS stays empty.
    return PendingUpdate{.app_name = "Parvane",
                         .current_version = "1.0.0",
                         .version = parse_semver("1.2.0-rc.1").value(),
                         .install_mode = InstallMode::passive,
                         .process_arguments = {"/opt/parvane/tessory-shell"}};
  }

  // The update folders made so far in the temporary folder.
  std::vector<fs::path> update_folders() const {
    std::vector<fs::path> folders;
    // Matches the whole name with its six-character suffix. A folder that an archive is extracted
    // into has the same form, so it is counted like a package's own folder.
    const std::regex name("Parvane-1\\.2\\.0-rc\\.1-updater-[A-Za-z0-9]{6}");
    for (const auto& entry : fs::directory_iterator(temp.path())) {
      if (std::regex_match(entry.path().filename().string(), name)) {
        folders.push_back(entry.path());
      }
    }
    return folders;
  }

  testing::TempDir dir;
  testing::TempDir temp;
  // Built from `dir`, so it must stay declared after it: members are initialized in the order of
  // their declaration.
  testing::MinisignKeys keys{dir / "keys"};
};

TEST_F(InstallUpdate, AnExecutableIsStartedFromTheFileTheDownloadWroteInItsOwnerOnlyFolder) {
  const std::string bytes = "MZ\x90 pretend installer";
  const VerifiedPackage package = verified(bytes);
  const Result<InstallerLaunch> first = prepare_installer(update(), package, temp.path());
  ASSERT_TRUE(first.ok()) << first.error().message();
  EXPECT_EQ(first->installer.kind, InstallerKind::nsis);
  EXPECT_EQ(first->installer.path, package.path());
  EXPECT_EQ(first->installer.path.filename(), "Parvane-1.2.0-rc.1-installer.exe");
  EXPECT_EQ(first->program, first->installer.path);
  EXPECT_EQ(first->parameters, "/P /R /UPDATE /ARGS");
  EXPECT_EQ(testing::read_text(first->installer.path), bytes);
  const fs::path folder = first->installer.path.parent_path();
  // The mask leaves out the bits beyond read, write and execute, then asks for exactly 0700. The
  // file below is only required to give group and others nothing.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(
      fs::status(package.path()).permissions() & (fs::perms::group_all | fs::perms::others_all),
      fs::perms::none);

  // Never copied: a second preparation starts the same file, and there is one folder.
  const Result<InstallerLaunch> second = prepare_installer(update(), package, temp.path());
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second->installer.path, first->installer.path);
  EXPECT_EQ(update_folders(), std::vector<fs::path>{folder});
}

TEST_F(InstallUpdate, APackageIsStartedThroughTheWindowsInstaller) {
  testing::ScopedEnv env;
  const std::string bytes = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 pretend package";
  // Without SYSTEMROOT there is no folder to build a full path from, so the program is the bare
  // name. Once it is set below, the path runs through System32.
  env.unset("SYSTEMROOT");
  const Result<InstallerLaunch> launch = prepare_installer(update(), verified(bytes), temp.path());
  ASSERT_TRUE(launch.ok()) << launch.error().message();
  EXPECT_EQ(launch->installer.kind, InstallerKind::msi);
  EXPECT_EQ(launch->installer.path.filename(), "Parvane-1.2.0-rc.1-installer.msi");
  EXPECT_EQ(launch->program, "msiexec.exe");
  // The temporary folder of the tests holds a space, so the package path is quoted.
  EXPECT_EQ(launch->parameters, "/i \"" + launch->installer.path.string() +
                                    "\" /passive /promptrestart AUTOLAUNCHAPP=True "
                                    "LAUNCHAPPARGS=\"\"");
  env.set("SYSTEMROOT", "C:\\Windows");
  // verified() stores the same bytes again in a folder of its own, so only the program is compared
  // here, not the package's path.
  EXPECT_EQ(prepare_installer(update(), verified(bytes), temp.path())->program,
            "C:\\Windows\\System32\\msiexec.exe");
}

TEST_F(InstallUpdate, AnArchiveGivesItsFirstTopLevelInstaller) {
  // The archive lists sub/other.exe before Parvane.msi, yet the later entry wins because the first
  // lies in a subfolder. The content "package" has no installer's leading bytes, so the kind here
  // follows from the entry's name.
  const Result<InstallerLaunch> msi_only = prepare_installer(
      update(),
      verified(testing::make_zip({{.name = "readme.txt", .content = "r"},
                                  {.name = "sub/other.exe", .content = "MZ"},
                                  {.name = "Parvane.msi", .content = "package"}})),
      temp.path());
  ASSERT_TRUE(msi_only.ok()) << msi_only.error().message();
  EXPECT_EQ(msi_only->installer.kind, InstallerKind::msi);
  EXPECT_EQ(msi_only->installer.path.filename(), "Parvane.msi");
  EXPECT_EQ(testing::read_text(msi_only->installer.path), "package");

  // Letter case counts, and only top-level entries are looked at.
  const Result<InstallerLaunch> none =
      prepare_installer(update(),
                        verified(testing::make_zip({{.name = "SETUP.EXE", .content = "MZ"},
                                                    {.name = "sub/setup.exe", .content = "MZ"}})),
                        temp.path());
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message(), "binary for the current target not found in the archive");
}

TEST_F(InstallUpdate, RefusesUnknownBytesAndUnsafeArchives) {
  PendingUpdate pending = update();
  // install_update takes no folder argument. It uses this field, or the system's temporary folder
  // when the field is left unset, as the hand-off tests below do through TMPDIR.
  pending.temp_folder = temp.path();
  const VerifiedPackage script = verified("#!/bin/sh\n");
  const Result<InstallerLaunch> unknown = install_update(pending, script);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().message(), "invalid updater binary format");
  const VerifiedPackage archive =
      verified(testing::make_zip({{.name = "../setup.exe", .content = "MZ"}}));
  const Result<InstallerLaunch> escaping = install_update(pending, archive);
  ASSERT_FALSE(escaping.ok());
  EXPECT_EQ(escaping.error().message(),
            "archive entry `../setup.exe` would be written outside the update folder");
  // Only the two packages' own folders: no extraction folder is left behind.
  EXPECT_EQ(update_folders().size(), 2u);
}

// What is not there is found while the shell still runs and the page can hear of it: here the
// Windows Installer of a system folder that holds none.
TEST_F(InstallUpdate, AProgramThatIsNotThereIsRefusedUpFront) {
  testing::ScopedEnv env;
  // This folder is never created, so the msiexec.exe looked for below it cannot exist.
  env.set("SYSTEMROOT", (temp / "Windows").string());
  PendingUpdate pending = update();
  pending.temp_folder = temp.path();
  const Result<InstallerLaunch> launch =
      install_update(pending, verified("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 pretend package"));
  ASSERT_FALSE(launch.ok());
  EXPECT_EQ(launch.error().message(),
            "The installer could not be started: " + (temp / "Windows").string() +
                "\\System32\\msiexec.exe is not there.");
}

// Adds an installer that really runs and writes the arguments it got, one per line, to record().
// That file lies in `dir`, apart from the update folders in `temp`.
class InstallHandOff : public InstallUpdate {
 protected:
  std::string recording_installer() const {
    return testing::argument_recording_installer(record());
  }
  fs::path record() const { return dir / "installer-arguments.txt"; }
};

TEST_F(InstallHandOff, StartsThePreparedInstallerWithTheArguments) {
  testing::ScopedEnv env;
  env.set("TMPDIR", temp.path().string());
  PendingUpdate pending = update();
  // A space, an equals sign with a space, and quotes: each would be split or changed if the
  // arguments were joined without encoding.
  pending.process_arguments = {"/opt/parvane/tessory-shell", "/home/a b/file.txt", "-a=b c",
                               "say \"hi\""};
  pending.installer_args = {"/D=1"};
  const VerifiedPackage package =
      verified(testing::make_zip({{.name = "setup.exe", .content = recording_installer()}}));

  const Result<InstallerLaunch> launch = install_update(pending, package);
  ASSERT_TRUE(launch.ok()) << launch.error().message();
  // Preparing starts nothing: the application ends first.
  EXPECT_FALSE(fs::exists(record()));
  const Result<void> started = start_installer(*launch);
  ASSERT_TRUE(started.ok()) << started.error().message();

  // The installer runs as a process of its own, so start_installer can return before the record
  // exists; the test polls for up to 20 seconds.
  ASSERT_TRUE(testing::wait_until([&] { return fs::exists(record()); }, std::chrono::seconds(20)));
  const std::string recorded = testing::read_text(record());
  // The extra installer argument /D=1 belongs between /UPDATE and /ARGS. Everything after /ARGS is
  // the restarted program's own.
  const std::string switches = "/P\n/R\n/UPDATE\n/D=1\n/ARGS\n";
  ASSERT_TRUE(recorded.starts_with(switches)) << recorded;
  ASSERT_TRUE(recorded.ends_with("\n")) << recorded;
  // The switches take 25 characters, so the token starts at index 25 and is 26 shorter than the
  // record, the last one being the final newline. All the process arguments travel in this one
  // token.
  const std::string token = recorded.substr(switches.size(), recorded.size() - switches.size() - 1);
  EXPECT_EQ(os::decode_command_line_argument(token),
            std::vector<std::string>(pending.process_arguments.begin() + 1,
                                     pending.process_arguments.end()));
  // The package's folder and the one the archive was extracted into.
  EXPECT_EQ(update_folders().size(), 2u);
}

TEST_F(InstallHandOff, AnInstallerTheSystemCannotStartIsAnErrorAndItsHandedOffFileStays) {
  testing::ScopedEnv env;
  env.set("TMPDIR", temp.path().string());
  // Bytes the system cannot run.
  auto package =
      std::make_shared<VerifiedPackage>(verified("MZ but not a program this system runs"));
  // Copied now, because the package object is gone by the time the file is read again.
  const fs::path installer = package->path();
  // Preparing succeeds, since the leading MZ is enough to be taken for an executable. Only the
  // system's attempt to run the file shows that it is none.
  const Result<InstallerLaunch> launch = install_update(update(), *package);
  ASSERT_TRUE(launch.ok()) << launch.error().message();
  // The windows' resource tables go before the installer starts, with the last reference to
  // the package: the file handed off must survive them.
  package->hand_off();
  package.reset();
  const Result<void> started = start_installer(*launch);
  ASSERT_FALSE(started.ok());
  // Only the start is compared; the rest depends on the error the system gives.
  EXPECT_TRUE(started.error().message().starts_with("The installer could not be started: "))
      << started.error().message();
  EXPECT_EQ(testing::read_text(installer), "MZ but not a program this system runs");
}

TEST_F(InstallHandOff, ArgumentsTheInstallerCannotCarryAreRefusedBeforeAnythingHappens) {
  testing::ScopedEnv env;
  env.set("TMPDIR", temp.path().string());
  PendingUpdate pending = update();
  // One argument of 1,500 characters is enough to take the restarted program's command line past
  // what is accepted. install_update itself refuses it, before there is a launch to start.
  pending.process_arguments.push_back(std::string(1'500, 'a'));
  const VerifiedPackage package =
      verified(testing::make_zip({{.name = "setup.exe", .content = recording_installer()}}));

  const Result<InstallerLaunch> launch = install_update(pending, package);

  ASSERT_FALSE(launch.ok());
  EXPECT_TRUE(launch.error().message().starts_with(
      "The update cannot be installed: the restarted program's command line would be "))
      << launch.error().message();
  EXPECT_FALSE(fs::exists(record()));
}

}  // namespace
}  // namespace parvane::update
