/*
 * Checks which port is chosen for a data folder, and how the record of earlier ports in that
 * folder is read and written. Real loopback listeners stand in for ports that are free or held by
 * another program, and each data folder is a fresh temporary one, so its record file is the only
 * thing that steers the choice. A usable recorded port wins; otherwise the system chooses and the
 * result carries the reason. The record itself is tested apart, first as text, then through the
 * file.
 */
#include "server/pick_free_port.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/os.hpp"
#include "server/port_record.hpp"
#include "support/loopback_listener.hpp"
#include "support/temp_dir.hpp"

namespace parvane::server {
namespace {

namespace fs = std::filesystem;
// Another program's listener on a loopback port.
using Listener = testing::LoopbackListener;
using testing::TempDir;
using testing::write_text;

// A port that was free a moment ago, found the way the product does not: by another listener.
std::uint16_t some_free_port() {
  // Nothing reserves the number once the probe is gone, so another program could still take it
  // before the caller binds it.
  const Listener probe;
  return probe.port();
}

TEST(PickFreePort, GivesALoopbackPortThatCanBeBoundAgain) {
  TempDir data;
  const std::uint16_t port = pick_free_port(data.path()).port;
  ASSERT_NE(port, 0);

  const Listener again(port);
  EXPECT_TRUE(again.listening()) << "port " << port << " was not released";
}

TEST(PickFreePort, TakesThePortRecordedInTheDataFolderWhenItIsFree) {
  TempDir data;
  const std::uint16_t recorded = some_free_port();
  write_text(data / kPortRecordFileName, std::to_string(recorded) + "\n");

  const PickedPort picked = pick_free_port(data.path());

  EXPECT_EQ(picked.port, recorded);
  EXPECT_EQ(picked.reuse_error, std::nullopt);
}

TEST(PickFreePort, FallsBackToTheSystemsChoiceAndSaysWhyForEveryUnusableRecord) {
  // Stays open for the whole loop, so its port cannot be bound in the last case and cannot be the
  // fallback in the others.
  const Listener other_program;
  ASSERT_TRUE(other_program.listening());
  const std::string held = std::to_string(other_program.port());
  const struct {
    const char* name;
    // With no text, the next field decides: false leaves the file missing, true puts a folder in
    // its place.
    std::optional<std::string> record;  // nullopt: no record at all
    bool record_is_a_folder;
    std::string reason;
  } cases[] = {
      {"missing", std::nullopt, false, "no port recorded yet"},
      {"empty", "", false, "the port record is empty"},
      {"blank lines", "\n \n", false, "the port record is empty"},
      {"not a number", "http\n", false, "the port record is not a number"},
      {"a sign", "+8080\n", false, "the port record is not a number"},
      {"zero", "0\n", false, "the port record is out of range"},
      {"too large", "65536\n", false, "the port record is out of range"},
      {"far too large", "99999999999999999999999\n", false, "the port record is out of range"},
      {"unreadable", std::nullopt, true, "the port record cannot be read: not a regular file"},
      {"another program's", held + "\n", false,
       "bind port " + held + ": Address already in use (os error 98)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    if (c.record) {
      write_text(data / kPortRecordFileName, *c.record);
    }
    if (c.record_is_a_folder) {
      fs::create_directories(data / kPortRecordFileName);
    }

    const PickedPort picked = pick_free_port(data.path());

    EXPECT_NE(picked.port, 0);
    EXPECT_NE(picked.port, other_program.port());
    // An empty optional never equals a string, so this also fails when no reason is given. The 98
    // in the last case is Linux's number for an address in use.
    EXPECT_EQ(picked.reuse_error, c.reason);
  }
}

TEST(PortRecord, ReadsTheLatestPortsFirstAndDropsWhatItCannotTrust) {
  // At most three ports are kept, so 4003 is dropped from four. A line that is no port is skipped
  // without failing the rest, and a repeated port counts once.
  const struct {
    const char* text;
    std::vector<std::uint16_t> ports;
  } cases[] = {
      {"8080", {8080}},
      {"8080\r\n", {8080}},
      {"1\n65535\n", {1, 65535}},
      {"4000\n4001\n4002\n4003\n", {4000, 4001, 4002}},
      {"4000\nnot a port\n4001\n", {4000, 4001}},
      {"4000\n4000\n4001\n", {4000, 4001}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Result<std::vector<std::uint16_t>> ports = parse_port_record(c.text);
    ASSERT_TRUE(ports) << ports.error().full_text();
    EXPECT_EQ(ports.value(), c.ports);
  }
}

TEST(PortRecord, RecordsTheLatestPortFirstKeepingThreeOwnerOnly) {
  TempDir data;
  // The list grows to 5003, 5002, 5001; the second 5002 moves to the front instead of being added
  // twice, and 5004 then pushes out 5001.
  for (std::uint16_t port : {5001, 5002, 5003, 5002, 5004}) {
    ASSERT_TRUE(record_server_port(data.path(), port));
  }
  EXPECT_EQ(testing::read_text(data / kPortRecordFileName), "5004\n5002\n5003\n");
  EXPECT_EQ(fs::status(data / kPortRecordFileName).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A record that cannot be read is replaced by one that can.
  write_text(data / kPortRecordFileName, "garbage");
  Result<std::vector<std::uint16_t>> kept = record_server_port(data.path(), 5005);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept.value(), std::vector<std::uint16_t>{5005});
}

}  // namespace
}  // namespace parvane::server
