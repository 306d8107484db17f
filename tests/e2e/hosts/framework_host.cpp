// A program built on the application framework alone, for end-to-end tests of the shell's windows,
// event loop and fatal errors.
//
//   framework_host <scenario> [arguments...]
//
// Lines describing what happened go to the file named by PARVANE_TEST_EVENTS, fatal errors to
// the one named by PARVANE_TEST_PANICS.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bridge/injected_scripts.hpp"
#include "framework/app_builder.hpp"

namespace {

using parvane::Error;
using parvane::Result;
using parvane::framework::App;
using parvane::framework::AppBuilder;
using parvane::framework::Window;
using parvane::framework::WindowEvent;
using parvane::framework::WindowEventKind;
using parvane::framework::WindowOptions;

void append_line(const char* variable, const std::string& line) {
  const char* path = std::getenv(variable);
  if (path == nullptr) {
    return;
  }
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fputs((line + "\n").c_str(), file);
    std::fclose(file);
  }
}

void record(const std::string& line) {
  append_line("PARVANE_TEST_EVENTS", line);
}

void record_panic(const parvane::PanicInfo& info) {
  append_line("PARVANE_TEST_PANICS", "panic=" + info.message.value_or("<no message>"));
}

// 32 x 32 of RGBA 11 22 33 ff, which X11 tools show as the ARGB number 0xff112233.
parvane::framework::RgbaImage one_colour_icon() {
  parvane::framework::RgbaImage icon{.width = 32, .height = 32};
  for (int pixel = 0; pixel < 32 * 32; ++pixel) {
    icon.pixels.insert(icon.pixels.end(), {0x11, 0x22, 0x33, 0xff});
  }
  return icon;
}

const std::thread::id main_thread = std::this_thread::get_id();

void record_setup(App& app) {
  record("setup windows=" + std::to_string(app.window_count()));
}

// The close request and the end of a window; size, position and focus changes are not recorded.
void record_event(Window& window, const WindowEvent& event) {
  if (event.kind != WindowEventKind::close_requested && event.kind != WindowEventKind::destroyed) {
    return;
  }
  const char* kind =
      event.kind == WindowEventKind::close_requested ? "close_requested" : "destroyed";
  record(std::string(kind) + " " + window.label() +
         " windows=" + std::to_string(window.app().window_count()));
}

// Windows given as label=title arguments, all on `url`.
Result<void> open_windows(App& app, const std::string& url, int width, int height,
                          const std::vector<std::string>& windows) {
  for (const std::string& window : windows) {
    const std::size_t equals = window.find('=');
    Result<Window*> created = app.create_window({
        .label = window.substr(0, equals),
        .url = url,
        .initialization_script = parvane::bridge::desktop_marker_script(),
        .title = window.substr(equals + 1),
        .inner_width = width,
        .inner_height = height,
    });
    if (!created) {
      return created.error();
    }
  }
  return {};
}

// Each scenario sets up the builder from the arguments that follow its name.
using Scenario = std::function<void(AppBuilder&, const std::vector<std::string>&)>;

const std::map<std::string, Scenario> scenarios = {
    // exit <code>: ends the loop from the setup step.
    {"exit",
     [](AppBuilder& builder, const std::vector<std::string>& args) {
       const int code = std::stoi(args.at(0));
       builder.setup([code](App& app) -> Result<void> {
         record_setup(app);
         app.exit(code);
         return {};
       });
     }},
    // windows <url> <width> <height> <label>=<title>...
    {"windows",
     [](AppBuilder& builder, const std::vector<std::string>& args) {
       builder.on_window_event(record_event).setup([args](App& app) -> Result<void> {
         record_setup(app);
         return open_windows(app, args.at(0), std::stoi(args.at(1)), std::stoi(args.at(2)),
                             {args.begin() + 3, args.end()});
       });
     }},
    // request-close <url>: opens "main" and closes it from code.
    {"request-close",
     [](AppBuilder& builder, const std::vector<std::string>& args) {
       builder.on_window_event(record_event).setup([url = args.at(0)](App& app) -> Result<void> {
         record_setup(app);
         Result<Window*> window = app.create_window({.label = "main", .url = url});
         if (!window) {
           return window.error();
         }
         app.dispatch([window = window.value()] { window->request_close(); });
         return {};
       });
     }},
    // duplicate-label <url>: a second window labelled like the first.
    {"duplicate-label",
     [](AppBuilder& builder, const std::vector<std::string>& args) {
       builder.setup([url = args.at(0)](App& app) -> Result<void> {
         if (Result<void> first = open_windows(app, url, 400, 300, {"main=first"}); !first) {
           return first;
         }
         Result<void> second = open_windows(app, url, 400, 300, {"main=second"});
         record(second ? "second window created" : "second window: " + second.error().message());
         app.exit(3);
         return {};
       });
     }},
    // dispatch <code>: a worker thread hands the main thread a task that ends the loop.
    {"dispatch",
     [](AppBuilder& builder, const std::vector<std::string>& args) {
       const int code = std::stoi(args.at(0));
       builder.setup([code](App& app) -> Result<void> {
         std::thread([&app, code] {
           app.dispatch([&app, code] {
             record(std::string("task on main thread: ") +
                    (std::this_thread::get_id() == main_thread ? "yes" : "no"));
             app.exit(code);
           });
         }).detach();
         return {};
       });
     }},
    // pump <code>: the setup step lets the loop work while it waits; a task that a worker thread
    // dispatches meanwhile runs inside the wait and ends the loop, which ends once the step has
    // returned.
    {"pump",
     [](AppBuilder& builder, const std::vector<std::string>& args) {
       const int code = std::stoi(args.at(0));
       builder.setup([code](App& app) -> Result<void> {
         const auto ran = std::make_shared<bool>(false);  // main thread only
         std::thread([&app, ran, code] {
           app.dispatch([&app, ran, code] {
             *ran = true;
             record("task ran in the setup step's wait");
             app.exit(code);
           });
         }).detach();
         for (int slice = 0; slice < 1000 && !*ran; ++slice) {
           app.pump_events_for(std::chrono::milliseconds(10));
         }
         // Still running after the exit: nothing ends under the step's feet.
         app.pump_events_for(std::chrono::milliseconds(50));
         record(*ran ? "setup step returns" : "setup step waited in vain");
         return {};
       });
     }},
    // setup-error: the setup step fails.
    {"setup-error",
     [](AppBuilder& builder, const std::vector<std::string>&) {
       builder.setup([](App&) -> Result<void> { return Error("no server today"); });
     }},
    // panic-in-task: a task dispatched from a worker thread raises a fatal error.
    {"panic-in-task",
     [](AppBuilder& builder, const std::vector<std::string>&) {
       builder.setup([](App& app) -> Result<void> {
         std::thread([&app] {
           app.dispatch([] { parvane::panic("dispatched task failed"); });
         }).detach();
         return {};
       });
     }},
    // panic-on-close <url>: the close request's listener raises a fatal error.
    {"panic-on-close",
     [](AppBuilder& builder, const std::vector<std::string>& args) {
       builder
           .on_window_event([](Window&, const WindowEvent& event) {
             if (event.kind == WindowEventKind::close_requested) {
               parvane::panic("listener failed");
             }
           })
           .setup([url = args.at(0)](App& app) -> Result<void> {
             Result<Window*> window = app.create_window({.label = "main", .url = url});
             if (!window) {
               return window.error();
             }
             app.dispatch([window = window.value()] { window->request_close(); });
             return {};
           });
     }},
    // restart <marker>: the first run restarts; the run after it records its arguments.
    {"restart",
     [](AppBuilder& builder, const std::vector<std::string>& args) {
       builder.setup([args](App& app) -> Result<void> {
         if (::access(args.at(0).c_str(), F_OK) != 0) {
           std::fclose(std::fopen(args.at(0).c_str(), "w"));
           app.restart();
           return {};
         }
         std::string seen = "relaunched with";
         for (const std::string& arg : args) {
           seen += " [" + arg + "]";
         }
         record(seen);
         app.exit(0);
         return {};
       });
     }},
};

}  // namespace

int main(int argc, char** argv) {
  parvane::set_panic_hook(record_panic);
  if (argc < 2 || !scenarios.contains(argv[1])) {
    std::fprintf(stderr, "usage: framework_host <scenario> [arguments...]\n");
    return 2;
  }
  try {
    AppBuilder builder;
    scenarios.at(argv[1])(builder, {argv + 2, argv + argc});
    std::move(builder).run({
        .identity = {.identifier = "com.example.window-shell-host",
                     .window_icons = {one_colour_icon()}},
    });
  } catch (const parvane::PanicUnwind&) {
    return parvane::kFatalExitCode;
  }
}
