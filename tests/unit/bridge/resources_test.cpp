/*
 * Checks how objects are kept under numeric ids, one table for each webview label, and how a page
 * closes them. The first test works on the tables directly; the second adds an object through the
 * bridge's services and then closes it with a request, so both sides must reach the same table.
 */
#include <gtest/gtest.h>

#include "bridge_fixture.hpp"

namespace parvane::bridge::testing {
namespace {

struct PendingThing {
  int value;
};
struct OtherThing {};

TEST(ResourceTable, FindsObjectsOnlyByTheirKindAndInTheirOwnWebView) {
  ResourceTables tables;
  const std::shared_ptr<ResourceTable> main = tables.of("main");
  Result<ResourceId> id = main->add(std::make_shared<PendingThing>(PendingThing{7}));
  ASSERT_TRUE(id);
  ASSERT_NE(main->get<PendingThing>(*id), nullptr);
  EXPECT_EQ(main->get<PendingThing>(*id)->value, 7);
  // The id exists but holds another type, so the lookup gives null instead of a wrongly typed
  // pointer.
  EXPECT_EQ(main->get<OtherThing>(*id), nullptr);
  // An id counts only in the table that issued it.
  EXPECT_EQ(tables.of("second")->get<PendingThing>(*id), nullptr);
  EXPECT_EQ(main->get<PendingThing>(*id + 1), nullptr);

  EXPECT_TRUE(main->close(*id));
  EXPECT_FALSE(main->close(*id));
  EXPECT_EQ(main->get<PendingThing>(*id), nullptr);

  // The table is empty after the close above, so it needs a new object for the release to have
  // something to drop.
  ASSERT_TRUE(tables.of("main")->add(std::make_shared<OtherThing>()));
  tables.release_webview("main");
  EXPECT_EQ(tables.of("main")->size(), 0u);
}

TEST(ResourcesPlugin, ClosesByIdAndNamesAnUnknownId) {
  BridgeFixture fixture;
  const ResourceId id =
      *fixture.bridge.services().resources.of("main")->add(std::make_shared<OtherThing>());
  // Returns the status header together with the body, because a refusal is told from a success by
  // that header.
  const auto close = [&](const std::string& args) {
    const HttpResponse response =
        fixture.serve(BridgeFixture::request("plugin%3Aresources%7Cclose", args));
    return std::pair{std::string(*response.header(names::kResponseStatusHeader)),
                     Json::parse(response.body)};
  };
  EXPECT_EQ(close(R"({"rid":)" + std::to_string(id) + "}"),
            (std::pair{std::string("ok"), Json(nullptr)}));
  // The same id again: the first call removed the object, so the order of these two checks
  // matters.
  EXPECT_EQ(close(R"({"rid":)" + std::to_string(id) + "}"),
            (std::pair{std::string("error"), Json(invalid_resource_text(id))}));
  EXPECT_EQ(close("{}"),
            (std::pair{std::string("error"), Json("command close missing required key rid")}));
  // A negative number and a quoted one are both refused, not converted, and the message quotes the
  // value as JSON.
  EXPECT_EQ(close(R"({"rid":-1})"),
            (std::pair{std::string("error"), Json("invalid args `rid` for command `close`: "
                                                  "expected an unsigned 32-bit integer, got -1")}));
  EXPECT_EQ(
      close(R"({"rid":"1"})").second,
      "invalid args `rid` for command `close`: expected an unsigned 32-bit integer, got \"1\"");
}

}  // namespace
}  // namespace parvane::bridge::testing
