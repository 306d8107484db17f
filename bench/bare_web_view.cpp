// The peer that tells what WebKitGTK itself costs: a window with one web view and nothing else,
// set up as the shell sets up its engine (process sandbox on, a context of its own whose data and
// cache live in a fresh temporary folder, a 1280x820 window) and loading one URL. It does not
// report anything itself: the page does, to its own server. It ends when its window is closed or
// on SIGTERM/SIGINT, and removes its folder.
// Usage: bench_bare_web_view URL
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

gboolean quit(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench_bare_web_view URL\n", stderr);
    return 2;
  }
  gtk_init(&argc, &argv);
  g_autoptr(GError) error = nullptr;
  g_autofree char* folder = g_dir_make_tmp("bare-web-view.XXXXXX", &error);
  if (folder == nullptr) {
    std::fprintf(stderr, "bench_bare_web_view: %s\n", error->message);
    return 1;
  }
  const std::string data = std::string(folder) + "/data";
  const std::string cache = std::string(folder) + "/cache";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  webkit_web_context_set_sandbox_enabled(context, TRUE);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare web view");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_unix_signal_add(SIGTERM, quit, nullptr);
  g_unix_signal_add(SIGINT, quit, nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();

  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
