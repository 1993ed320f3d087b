// A shared-memory segment the X server writes window pictures into, so a frame crosses from
// the server without going through the socket. Marked for removal as soon as the server has
// attached it, so a crash leaves no segment behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace gscope::capture {

class ShmSegment {
 public:
  // Nothing when the server or the system refuses; `connection` must outlive the segment.
  static std::unique_ptr<ShmSegment> attach(xcb_connection_t* connection, std::size_t size);
  ~ShmSegment();
  ShmSegment(const ShmSegment&) = delete;
  ShmSegment& operator=(const ShmSegment&) = delete;

  xcb_shm_seg_t id() const { return id_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

  ShmSegment(xcb_connection_t* connection, std::uint8_t* data, std::size_t size, xcb_shm_seg_t id)
      : connection_(connection), data_(data), size_(size), id_(id) {}

 private:
  xcb_connection_t* connection_;
  std::uint8_t* data_;
  std::size_t size_;
  xcb_shm_seg_t id_;
};

}  // namespace gscope::capture
