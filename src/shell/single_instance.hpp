// One running instance per user: a later launch asks the running one to show its main
// window and ends. A lock file decides who is first (no race between two launches at
// once); a Unix-domain socket beside it carries the hand-over.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "unique_fd.hpp"

namespace gscope {

class SingleInstance {
 public:
  enum class Outcome { First, HandedOver };

  // Becomes the first instance, or hands over to the running one. Throws std::runtime_error
  // when neither is possible (no usable runtime folder).
  static std::pair<Outcome, std::unique_ptr<SingleInstance>> acquire();

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // The listening socket; readable when a later launch knocks.
  int listen_fd() const { return listen_fd_.get(); }

  // Accepts one waiting hand-over, answers it and returns true when it was a genuine one.
  bool accept_hand_over();

  // Stops answering and frees the lock, so that a successor becomes the first instance.
  void release();

  // Where the lock and socket live: $XDG_RUNTIME_DIR, else a 0700 folder of our own in /tmp.
  static std::filesystem::path runtime_folder();

 private:
  SingleInstance(UniqueFd lock, UniqueFd listener, std::filesystem::path socket_path)
      : lock_fd_(std::move(lock)), listen_fd_(std::move(listener)), socket_path_(std::move(socket_path)) {}

  UniqueFd lock_fd_;
  UniqueFd listen_fd_;
  std::filesystem::path socket_path_;
};

}  // namespace gscope
