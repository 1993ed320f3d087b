// The windows a user can pick for capture: the window manager's client list, kept to normal
// and dialog windows shown on the current desktop, sorted by application, then title.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "command.hpp"
#include "x_connection.hpp"

namespace gscope::capture {

struct WindowEntry {
  std::uint32_t id = 0;
  std::string title;
  std::string app;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  json to_json() const;
};

struct ListError {
  std::string description;
};

std::variant<std::vector<WindowEntry>, ListError> list_windows(XConnection& x);

// Ascending by `app`, then `title`, each as raw UTF-8 bytes; equal entries keep their order.
void sort_window_entries(std::vector<WindowEntry>& entries);

}  // namespace gscope::capture
