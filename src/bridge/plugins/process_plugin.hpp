#pragma once

#include <memory>

#include "framework/plugin.hpp"

namespace parvane::bridge {

// The process plug-in ("process"): exit and restart for pages that pass the permission check.
class ProcessPlugin : public framework::Plugin {
 public:
  std::string name() const override { return "process"; }
  Result<void> initialize(framework::App& app, const nlohmann::ordered_json& settings) override;
};

std::unique_ptr<framework::Plugin> make_process_plugin();

}  // namespace parvane::bridge
