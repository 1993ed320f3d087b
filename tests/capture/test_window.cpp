// A small X client the capture tests look at: one window with a title and class, four
// colour bands of known values, and optionally a steady 440 Hz tone played through the sound
// server under its own process, as a program the user might capture would.
// Usage: capture_test_window TITLE [--tone HZ] [--tone-on-signal]
//   --tone HZ: play a sine of HZ from the start; with --tone-on-signal only from SIGUSR1 on
//   (a sound stream that appears while a capture already runs). Ends on SIGTERM.
#include <pulse/simple.h>
#include <xcb/xcb.h>

#include <unistd.h>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint16_t kWidth = 320, kHeight = 200;
// Red, green, blue, white bands, left to right, each a quarter of the width.
constexpr std::uint32_t kBands[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};

std::atomic<bool> running{true};
std::atomic<bool> playing{true};

void play_tone(double hertz) {
  while (running && !playing) usleep(10000);
  const pa_sample_spec spec{PA_SAMPLE_S16LE, 48000, 2};
  int error = 0;
  std::unique_ptr<pa_simple, void (*)(pa_simple*)> sound(
      pa_simple_new(nullptr, "capture test window", PA_STREAM_PLAYBACK, nullptr, "tone", &spec, nullptr, nullptr,
                    &error),
      pa_simple_free);
  if (!sound) {
    std::fprintf(stderr, "no sound server: %d\n", error);
    return;
  }
  std::vector<std::int16_t> block(48000 / 50 * 2);
  std::uint64_t t = 0;
  while (running) {
    for (std::size_t i = 0; i < block.size(); i += 2, ++t) {
      const double v = 0.5 * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(t) / 48000.0);
      block[i] = block[i + 1] = static_cast<std::int16_t>(std::lround(v * 32767));
    }
    if (pa_simple_write(sound.get(), block.data(), block.size() * 2, &error) < 0) return;
  }
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
      std::free);
  return reply ? reply->atom : XCB_ATOM_NONE;
}

void paint(xcb_connection_t* c, xcb_window_t window, xcb_gcontext_t gc) {
  for (int band = 0; band < 4; ++band) {
    const std::uint32_t colour = kBands[band];
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &colour);
    const xcb_rectangle_t rect{static_cast<std::int16_t>(band * kWidth / 4), 0, kWidth / 4, kHeight};
    xcb_poly_fill_rectangle(c, window, gc, 1, &rect);
  }
  xcb_flush(c);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s TITLE [--tone HZ] [--tone-on-signal]\n", argv[0]);
    return 2;
  }
  const std::string title = argv[1];
  double hertz = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--tone" && i + 1 < argc) hertz = std::atof(argv[++i]);
    if (arg == "--tone-on-signal") playing = false;
  }
  std::signal(SIGTERM, [](int) { running = false; });
  std::signal(SIGUSR1, [](int) { playing = true; });

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, kWidth, kHeight, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 8,
                      static_cast<std::uint32_t>(title.size()), title.data());
  const char wm_class[] = "capture-test-window\0GscopeTestWindow";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wm_class,
                      wm_class);
  const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
  // Fixed size, so the window manager keeps it as drawn.
  const std::uint32_t hints[18] = {(1u << 4) | (1u << 5), 0, 0, 0, 0, kWidth, kHeight, kWidth, kHeight};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                      hints);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, window, 0, nullptr);
  xcb_map_window(c, window);
  xcb_flush(c);

  std::thread sound;
  if (hertz > 0) sound = std::thread(play_tone, hertz);
  // Events are polled so that SIGTERM ends the loop promptly.
  while (running) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      const auto type = event->response_type & 0x7f;
      std::free(event);
      if (type == XCB_EXPOSE || type == XCB_MAP_NOTIFY) paint(c, window, gc);
      if (type == XCB_DESTROY_NOTIFY) running = false;
    }
    if (xcb_connection_has_error(c)) running = false;
    usleep(20000);
  }
  if (sound.joinable()) sound.join();
  xcb_disconnect(c);
  return 0;
}
