#pragma once

// A plug-in: a named part of the application that receives its settings while the application is
// built, and usually offers commands to pages through the bridge.

#include <nlohmann/json.hpp>
#include <string>

#include "framework/app.hpp"
#include "platform/result.hpp"

namespace parvane::framework {

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string name() const = 0;
  // Receives the member of the definition's plug-in settings under name() (null when there is
  // none) while the application is built. An error refuses the settings and stops the build.
  virtual Result<void> initialize(App& app, const nlohmann::ordered_json& settings) = 0;
};

}  // namespace parvane::framework
