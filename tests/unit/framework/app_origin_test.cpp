#include "framework/app_origin.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace parvane::framework {
namespace {

// The second scheme, ipc, is custom but not the origin scheme; without it the tables could not
// tell the two apart.
CustomSchemeForm form(bool as_localhost_hosts) {
  return {.origin_scheme = "parvane",
          .schemes = {"parvane", "ipc"},
          .as_localhost_hosts = as_localhost_hosts};
}

// Which custom scheme an address names decides which handler serves it and whether a page may
// navigate there; the scheme form of each engine, and the look-alikes of either.
TEST(AddressedCustomScheme, NamesTheShellsSchemeInTheEnginesFormOnly) {
  struct Case {
    std::string url;
    std::optional<std::string> own_scheme_form;
    std::optional<std::string> localhost_form;
  };
  const Case cases[] = {
      {"parvane://localhost/index.html", "parvane", std::nullopt},
      {"IPC://localhost/plugin%3Aapp%7Cversion", "ipc", std::nullopt},
      // The scheme alone names it where the engine registers it, whatever follows.
      {"ipc:///x", "ipc", std::nullopt},
      {"http://parvane.localhost/index.html", std::nullopt, "parvane"},
      {"HTTPS://IPC.LOCALHOST:8443/x", std::nullopt, "ipc"},
      {"http://parvane.localhost.example.com/", std::nullopt, std::nullopt},
      {"http://x.parvane.localhost/", std::nullopt, std::nullopt},
      {"http://localhost/", std::nullopt, std::nullopt},
      {"ftp://ipc.localhost/", std::nullopt, std::nullopt},
      {"parvanex://localhost/", std::nullopt, std::nullopt},
      {"http://parvane.localhost /", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(addressed_custom_scheme(c.url, form(false)), c.own_scheme_form);
    EXPECT_EQ(addressed_custom_scheme(c.url, form(true)), c.localhost_form);
  }
}

TEST(IsAppOrigin, IsTheOriginSchemesLocalhostOrAnyCustomSchemesHost) {
  struct Case {
    std::string url;
    bool own_scheme_form;
    bool localhost_form;
  };
  const Case cases[] = {
      {"parvane://localhost", true, false},
      {"PARVANE://LOCALHOST/a?b#c", true, false},
      {"parvane://other/", false, false},
      {"ipc://localhost/", false, false},
      {"http://parvane.localhost", false, true},
      {"https://ipc.localhost/", false, true},
      {"http://localhost:3000/", false, false},
      {"http://127.0.0.1:4123/", false, false},
      {"about:blank", false, false},
      {"not a url", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(is_app_origin(c.url, form(false)), c.own_scheme_form);
    EXPECT_EQ(is_app_origin(c.url, form(true)), c.localhost_form);
  }
}

}  // namespace
}  // namespace parvane::framework
