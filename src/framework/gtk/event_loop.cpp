#include "framework/gtk/event_loop.hpp"

#include <memory>

namespace parvane::framework::gtk {
namespace {

struct PostedTask {
  EventLoop* loop;
  std::function<void()> task;
};

gboolean run_posted_task(gpointer data) {
  auto* posted = static_cast<PostedTask*>(data);
  guard_callback(*posted->loop, posted->task);
  return G_SOURCE_REMOVE;
}

void delete_posted_task(gpointer data) {
  delete static_cast<PostedTask*>(data);
}

gboolean quit_loop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

void release_loop(gpointer loop) {
  g_main_loop_unref(static_cast<GMainLoop*>(loop));
}

}  // namespace

EventLoop::EventLoop() : loop_(decltype(loop_)::adopt(g_main_loop_new(nullptr, FALSE))) {}

void EventLoop::run(const std::function<void()>& first) {
  // Ahead of every other source: nothing may see the application before `first` has run.
  post(G_PRIORITY_HIGH, first);
  g_main_loop_run(loop_.get());
}

void EventLoop::pump_for(std::chrono::milliseconds delay) {
  bool elapsed = false;
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &elapsed, nullptr);
  while (!elapsed) {
    g_main_context_iteration(nullptr, TRUE);
  }
}

void EventLoop::post(int priority, std::function<void()> task) {
  auto posted = std::make_unique<PostedTask>(PostedTask{this, std::move(task)});
  // g_idle_add_full attaches to the default context, which is thread-safe and wakes the loop.
  g_idle_add_full(priority, run_posted_task, posted.release(), delete_posted_task);
}

void EventLoop::quit() {
  g_main_loop_quit(loop_.get());
  // A quit that comes before g_main_loop_run() would be forgotten when the run begins; a
  // source does it again from inside the running loop.
  g_idle_add_full(G_PRIORITY_HIGH, quit_loop, g_main_loop_ref(loop_.get()), release_loop);
}

}  // namespace parvane::framework::gtk
