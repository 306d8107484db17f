#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/app.hpp"

namespace parvane::framework::gtk {

// "dark" when the user's GTK settings prefer a dark theme, else "light".
std::string current_theme();
WindowStatus window_status(GtkWidget* window, GtkWidget* content);
std::vector<Monitor> all_monitors();
std::optional<Monitor> primary_display_monitor();
std::optional<PhysicalPosition> pointer_position();

}  // namespace parvane::framework::gtk
