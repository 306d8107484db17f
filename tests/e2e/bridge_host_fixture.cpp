/*
 * Prepares web pages and a host process for a test, then collects what the pages send back. Pages
 * are written below the temporary home, the host gets that asset directory as its first argument,
 * and page script posts JSON to the loopback server, where report() waits for it by name. That
 * name is the only link between a page and its test, so both sides must spell it alike.
 */
#include "bridge_host_fixture.hpp"

#include "bridge/role_names.hpp"

namespace parvane::testing {

void BridgeHostTest::add_asset(const std::string& name, const std::string& bytes) {
  write_text(home_ / "assets" / name, bytes);
}

// The page and the server have different origins. `no-cors` with a plain string body lets the POST
// go out without a preflight; the page cannot read the response.
void BridgeHostTest::add_page(const std::string& name, const std::string& body) {
  add_asset(name, "<!doctype html><meta charset=\"utf-8\"><script>\nconst B = window['" +
                      std::string(bridge::names::kBridgeObject) +
                      "'];\n"
                      "function report(name, value) {\n"
                      "  return fetch('" +
                      server_.url("/report/") +
                      "' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});\n"
                      "}\n"
                      "function settle(promise) {\n"
                      "  return promise.then((ok) => ({ok}), (error) => ({error}));\n"
                      "}\n</script>\n" +
                      body);
}

std::unique_ptr<Child> BridgeHostTest::start(const std::vector<std::string>& windows,
                                             const std::map<std::string, std::string>& extra_env) {
  std::vector<std::string> argv = {(bin_dir() / "bridge_host").string(),
                                   (home_ / "assets").string()};
  argv.insert(argv.end(), windows.begin(), windows.end());
  std::map<std::string, std::string> env = {{"HOME", home_.path().string()},
                                            {"NO_AT_BRIDGE", "1"},
                                            {"PARVANE_TEST_INVOKE_KEY", kInvokeKey}};
  // map::insert keeps entries that already exist, so `extra_env` can add variables but cannot
  // replace the three set above.
  env.insert(extra_env.begin(), extra_env.end());
  return std::make_unique<Child>(ChildOptions{
      .argv = argv,
      .set_env = env,
      .unset_env = {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"},
      .output_file = home_ / "output"});
}

nlohmann::json BridgeHostTest::report(const std::string& name, std::chrono::milliseconds timeout) {
  const std::optional<std::string> posted = server_.wait_for_post("/report/" + name, timeout);
  // A timeout records a non-fatal failure and returns null, so the calling test carries on.
  if (!posted) {
    ADD_FAILURE() << "no report " << name << "; host output:\n" << output();
    return nullptr;
  }
  return nlohmann::json::parse(*posted);
}

}  // namespace parvane::testing
