#pragma once

// A web engine of the tests' own behind the Win32 backend's engine seam, in plain C++: it plays
// what a WebView2 reports (navigations starting with their redirect and user-gesture flags,
// committed documents, messages with their source, requests on the custom schemes, new-window
// requests, downloads) and carries out what the window asks of it, recording it.

#include <string>
#include <vector>

#include "framework/win32/page_engine.hpp"

namespace parvane::testing {

class EngineDouble final : public framework::win32::PageEngine {
 public:
  explicit EngineDouble(framework::win32::PageEvents& events) : events_(events) {}

  // The window's own loads, reported like every navigation.
  void navigate(const std::string& url) override;
  void resize(int, int) override {}
  std::string url() const override { return url_; }
  void eval_script(const std::string& script) override { evaluated.push_back(script); }
  void toggle_devtools() override {}

  // The page's own moves: a navigation the engine reports before it starts, and commits when it
  // may go ahead.
  framework::NavigationAnswer page_navigates(const framework::NavigationStart& start);
  // The same in two steps, for what a page does in between: the navigation starts, and the
  // engine shows its address; then its document commits.
  framework::NavigationAnswer page_starts_navigating(const framework::NavigationStart& start);
  void page_commits() { events_.document_committed(url_); }
  framework::win32::PageEvents& events() { return events_; }

  std::vector<std::string> evaluated;

 private:
  framework::win32::PageEvents& events_;
  std::string url_;
};

}  // namespace parvane::testing
