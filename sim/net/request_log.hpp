#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace gscope::standin {

// The requests the server has seen, for tests that must show that a client sent nothing (or
// exactly what) between two moments: each request gets the next number, and a reader asks
// for those after a mark. Only the latest `capacity` are kept; a reader whose mark is older
// than that learns that its answer is incomplete.
class request_log {
 public:
  static constexpr std::size_t capacity = 10'000;
  static constexpr std::size_t max_listed = 200;

  // Requests whose path starts with `ignored_prefix` are not recorded (the test controls
  // themselves).
  explicit request_log(std::string ignored_prefix) : ignored_prefix_(std::move(ignored_prefix)) {}

  void record(std::string_view method, std::string_view target);
  // The number of the latest request; a mark for since().
  std::uint64_t mark() const { return last_; }

  struct answer {
    std::size_t count = 0;            // requests after the mark whose path starts with the prefix
    std::vector<std::string> listed;  // the first max_listed of them, "METHOD target"
    bool complete = true;             // false when some requests after the mark are forgotten
  };
  answer since(std::uint64_t mark, std::string_view path_prefix) const;

 private:
  struct entry {
    std::uint64_t number;
    std::string method;
    std::string target;
  };

  std::string ignored_prefix_;
  std::deque<entry> entries_;
  std::uint64_t last_ = 0;
};

}  // namespace gscope::standin
