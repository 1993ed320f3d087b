/*
 * Creates a private System V segment, maps it into this process, asks the X server to attach it
 * and wraps the result; the destructor detaches it on both sides.
 */
#include "shm_segment.hpp"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

namespace gscope::capture {

std::unique_ptr<ShmSegment> ShmSegment::attach(xcb_connection_t* connection, std::size_t size) {
  const int shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (shmid < 0) return nullptr;
  void* address = shmat(shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    // Nothing has attached the segment, so this removes it at once.
    shmctl(shmid, IPC_RMID, nullptr);
    return nullptr;
  }
  const xcb_shm_seg_t id = xcb_generate_id(connection);
  xcb_generic_error_t* error =
      xcb_request_check(connection, xcb_shm_attach_checked(connection, id, static_cast<std::uint32_t>(shmid), 0));
  // Both sides hold it now (or the server refused): either way it goes with the last detach.
  shmctl(shmid, IPC_RMID, nullptr);
  if (error) {
    std::free(error);
    // The segment is already marked for removal, so this last detach here lets it go.
    shmdt(address);
    return nullptr;
  }
  return std::make_unique<ShmSegment>(connection, static_cast<std::uint8_t*>(address), size, id);
}

ShmSegment::~ShmSegment() {
  xcb_shm_detach(connection_, id_);
  // Sends the detach request now rather than with some later request.
  xcb_flush(connection_);
  shmdt(data_);
}

}  // namespace gscope::capture
