// The capture slots' lock discipline and the permission gate without an X display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "capture_service.hpp"
#include "capture_slot.hpp"
#include "capture_texts.hpp"

namespace gscope::capture {
namespace {

struct Dummy {};

// A CommandError thrown inside with() reaches the caller and leaves the slot usable, as the next
// call's result of 1 shows. Any other exception also reaches the caller but poisons the slot.
TEST(CaptureSlot, AFaultInsideAnOperationPoisonsTheSlotButItsOwnErrorDoesNot) {
  CaptureSlot<Dummy> slot("采集会话锁 poisoned");
  EXPECT_THROW(slot.with([](std::unique_ptr<Dummy>&) -> int { throw CommandError("启动采集失败：x"); }), CommandError);
  EXPECT_EQ(slot.with([](std::unique_ptr<Dummy>& d) {
    d = std::make_unique<Dummy>();
    return 1;
  }),
            1);
  EXPECT_THROW(slot.with([](std::unique_ptr<Dummy>&) -> int { throw std::runtime_error("broken"); }),
               std::runtime_error);
  // This is checked twice to show that the poisoning lasts: each later with() throws a
  // CommandError carrying the slot's construction text, without running the operation.
  for (int i = 0; i < 2; ++i) {
    try {
      slot.with([](std::unique_ptr<Dummy>&) { return 0; });
      ADD_FAILURE() << "a poisoned slot ran an operation";
    } catch (const CommandError& error) {
      EXPECT_STREQ(error.what(), "采集会话锁 poisoned");
    }
  }
  slot.release();  // the close still ends what runs
}

// DISPLAY is saved and removed so the service finds no X display, then restored at the end if it
// was set.
TEST(CaptureService, WithoutAnXDisplayNothingIsPermittedAndStopsStillSucceed) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  std::size_t events = 0;
  CaptureService service([&](std::string_view, const json&) { ++events; });
  EXPECT_EQ(service.permission_recheck(), false);
  // The unary plus turns each captureless lambda into a plain function pointer, so all three share
  // one type in the list.
  for (auto call : {+[](CaptureService& s) { s.list_windows(); }, +[](CaptureService& s) { s.start(1); },
                    +[](CaptureService& s) { s.audio_start(1); }}) {
    try {
      call(service);
      ADD_FAILURE() << "permitted without a display";
    } catch (const CommandError& error) {
      EXPECT_EQ(error.what(), kNotPermitted);
    }
  }
  // Stops with nothing running return null and, like the refused calls, emit no event.
  EXPECT_TRUE(service.stop().is_null());
  EXPECT_TRUE(service.audio_stop().is_null());
  EXPECT_EQ(events, 0u);
  if (display) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace gscope::capture
