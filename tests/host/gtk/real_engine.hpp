#pragma once

// The application the real-engine driver opens its windows in: the GTK backend's, made by the
// test program's entry (real_engine_main.cpp), whose setup step runs the cases.

#include "framework/app.hpp"

namespace parvane::testing {

framework::App& real_engine_app();

}  // namespace parvane::testing
