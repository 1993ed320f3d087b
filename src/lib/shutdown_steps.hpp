// What must stop when the main window closes (a running capture, the local push): each
// feature registers its own stop step here once, and the shell runs them all before it
// closes the helper windows and exits, whichever shell it is.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace gscope {

class ShutdownSteps {
 public:
  using Step = std::function<void()>;

  // Adds a step; steps run in the order they were added. Any thread. A step added after
  // the steps have run runs at once: what it stops may have started during the close.
  void add(std::string name, Step step);

  // Runs every step once, in order; a step that throws is reported on standard error and
  // the next one still runs. Later calls do nothing.
  void run();

 private:
  struct Entry {
    std::string name;
    Step step;
  };
  static void run_one(const Entry& entry);

  std::mutex mutex_;
  std::vector<Entry> steps_;
  bool ran_ = false;
};

}  // namespace gscope
