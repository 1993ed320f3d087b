// The shell operations' arguments, read once for both shells.
#pragma once

#include <optional>
#include <string>

#include "command.hpp"

namespace gscope {

// The windows the page may open besides `main`; no other label gets a window.
bool is_secondary_window_label(std::string_view label);

// "main", "widget" or "radar" from a `view` query value; anything else is the main window.
std::string window_label_for_view(std::string_view view);

struct WindowRequest {
  std::string label;
  std::string url;  // page address relative to the application, e.g. "index.html?view=widget"
  std::string title;
  int width = 800, height = 600;
  int min_width = 0, min_height = 0;
  std::optional<int> x, y;
  bool always_on_top = false;
  bool resizable = true;
};

// Throws CommandError when a field is missing or mistyped, or the label or page is not one
// the application opens.
WindowRequest read_window_request(const json& args);

// The `label` argument of an operation on one window.
std::string read_label(const json& args);

}  // namespace gscope
