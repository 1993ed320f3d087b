#include "shutdown_steps.hpp"

#include <exception>
#include <iostream>

namespace gscope {

void ShutdownSteps::add(std::string name, Step step) {
  Entry entry{std::move(name), std::move(step)};
  {
    std::lock_guard lock(mutex_);
    if (!ran_) {
      steps_.push_back(std::move(entry));
      return;
    }
  }
  run_one(entry);
}

void ShutdownSteps::run() {
  std::vector<Entry> steps;
  {
    std::lock_guard lock(mutex_);
    if (ran_) return;
    ran_ = true;
    steps.swap(steps_);
  }
  // Outside the lock: a step may take a while (an encoder to end) and must not block add().
  for (const Entry& entry : steps) run_one(entry);
}

void ShutdownSteps::run_one(const Entry& entry) {
  // The close goes on whatever a step reports; the note is only for whoever reads the log.
  try {
    entry.step();
  } catch (const std::exception& error) {
    std::cerr << "stop step " << entry.name << " failed: " << error.what() << std::endl;
  } catch (...) {
    std::cerr << "stop step " << entry.name << " failed" << std::endl;
  }
}

}  // namespace gscope
