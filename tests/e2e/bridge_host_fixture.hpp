#pragma once

// The bridge on real web views under Xvfb: bridge_host with a test asset table written by the
// test, and a loopback server that receives what the pages report.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/http_test_server.hpp"
#include "support/temp_dir.hpp"

namespace parvane::testing {

// `text` as a JavaScript string literal, for building test pages.
inline std::string js_string(std::string_view text) {
  return nlohmann::json(text).dump();
}

class BridgeHostTest : public ::testing::Test {
 protected:
  // An invoke key the test knows, to look for it in the output.
  static constexpr const char* kInvokeKey = "Kq7#x.Vb2]e!Lr9@w$Zt";

  // Writes `body` as the asset `/<name>`, after the script that every test page shares:
  // `B` (the bridge object), report(name, value) and settle(promise).
  void add_page(const std::string& name, const std::string& body);
  void add_asset(const std::string& name, const std::string& bytes);

  // Runs bridge_host with windows given as label=url, and `extra_env` set for it.
  std::unique_ptr<Child> start(const std::vector<std::string>& windows,
                               const std::map<std::string, std::string>& extra_env = {});

  // The JSON a page reported under `name`.
  nlohmann::json report(const std::string& name,
                        std::chrono::milliseconds timeout = std::chrono::seconds(60));
  std::string output() const { return read_text(home_ / "output"); }

  TempDir home_;
  HttpTestServer server_;
};

}  // namespace parvane::testing
