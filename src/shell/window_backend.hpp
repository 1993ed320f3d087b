// The primitive actions a shell offers the shared table of window operations. The desktop
// shell carries them out on its GTK windows; browser mode, which has no windows of its own,
// forwards them to the page of the window concerned. The table has already checked every
// argument and label; it calls these on the event thread, and only for a window that is open.
#pragma once

#include <string>
#include <vector>

#include "command.hpp"
#include "window_request.hpp"

namespace gscope {

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // The labels of the open windows.
  virtual std::vector<std::string> list_windows() const = 0;
  // Opens the window `request` describes (its label is not open); returns the page's answer.
  virtual json create_window(const WindowRequest& request) = 0;
  virtual void focus_window(const std::string& label) = 0;
  virtual void unminimize_window(const std::string& label) = 0;
  virtual void close_window(const std::string& label) = 0;
  virtual void set_window_title(const std::string& label, const std::string& title) = 0;
  virtual void set_window_always_on_top(const std::string& label, bool always_on_top) = 0;
  // Delivers an event text to the window `label`, or to every window when it is null.
  virtual void emit_to(const std::string& event_text, const std::string* label) = 0;

  // Ends the event loop, then the process with `code`.
  virtual void exit_application(int code) = 0;
  // Starts the application anew and ends this one; throws CommandError where it cannot.
  virtual void restart_application() = 0;
  // Opens an http(s) address in the user's browser; returns the page's answer.
  virtual json open_url(const std::string& url) = 0;
};

}  // namespace gscope
