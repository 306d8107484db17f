#pragma once

#include <memory>

#include "platform/window_shell.hpp"

namespace parvane::update {

// The process plug-in ("process"): exit and restart for pages that pass the permission check.
class ProcessPlugin : public platform::Plugin {
 public:
  std::string name() const override { return "process"; }
  Result<void> initialize(platform::App& app, const nlohmann::ordered_json& settings) override;
};

std::unique_ptr<platform::Plugin> make_process_plugin();

}  // namespace parvane::update
