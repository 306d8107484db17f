// An application built without a feed: a page that asks for an update hears that the updater is
// off, through the real bridge, and nothing is fetched.

#include <gtest/gtest.h>

#include "bridge/role_names.hpp"
#include "unit/bridge/bridge_fixture.hpp"
#include "update/updater_off_commands.hpp"

namespace parvane::update {
namespace {

using bridge::Json;
using bridge::testing::BridgeFixture;
using bridge::testing::ResponseSlot;

TEST(UpdaterOff, EveryCommandAnswersThatTheUpdaterIsOff) {
  BridgeFixture page;
  add_updater_off_commands(page.bridge.commands());
  for (const std::string command : {"check", "download", "install", "download_and_install"}) {
    ResponseSlot slot;
    page.bridge.serve_bridge_request(
        BridgeFixture::request("plugin%3Aupdater%7C" + command, R"({"rid":1})"), slot.responder());
    ASSERT_TRUE(slot.response) << command;
    EXPECT_EQ(*slot.response->header(bridge::names::kResponseStatusHeader), "error") << command;
    EXPECT_EQ(Json::parse(slot.response->body), kUpdaterOff) << command;
  }
}

}  // namespace
}  // namespace parvane::update
