/*
 * Records the sound of one process tree through a PulseAudio threaded main loop. `open` connects
 * while holding the loop lock, subscribes to playback-stream events and lists the existing
 * streams. Every stream whose process belongs to the tree gets its own record stream on that
 * stream's sink monitor. Its blocks go to a shared mixer keyed by stream index, and the mixer's
 * output goes to the caller. All callbacks run on the loop thread with the loop lock held, and
 * they share the `State`, which the owner keeps alive until that thread has stopped.
 */
#include "window_audio.hpp"

#include <pulse/pulseaudio.h>

#include <charconv>
#include <map>
#include <span>

#include "pcm_converter.hpp"
#include "pcm_mixer.hpp"
#include "process_tree.hpp"

namespace gscope::capture {
namespace {

struct MainloopFree {
  void operator()(pa_threaded_mainloop* loop) const { pa_threaded_mainloop_free(loop); }
};
struct ContextRelease {
  // Clears the callbacks first, so disconnecting cannot call back into a `State` that is being
  // torn down.
  void operator()(pa_context* context) const {
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
};
struct StreamRelease {
  // The read callback is removed before disconnecting, so no read reaches a `Recording` that is
  // being freed.
  void operator()(pa_stream* stream) const {
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
  }
};
struct OperationRelease {
  void operator()(pa_operation* operation) const { pa_operation_unref(operation); }
};
using StreamPtr = std::unique_ptr<pa_stream, StreamRelease>;
using OperationPtr = std::unique_ptr<pa_operation, OperationRelease>;

// What the sound server is asked to deliver; it converts whatever the program plays.
constexpr pa_sample_spec kSpec{PA_SAMPLE_S16LE, 48000, 2};
// Blocks of about 20 ms keep the page's mixer fed without adding delay.
constexpr std::uint32_t kFragmentBytes = 48000 / 50 * 4;
const PcmFormat kDelivered{false, false, 16};

// Returns 0 when the stream does not state its process or the text does not start with a number;
// for example, "4321" gives 4321.
pid_t process_id_of(const pa_sink_input_info& info) {
  const char* text = pa_proplist_gets(info.proplist, PA_PROP_APPLICATION_PROCESS_ID);
  if (!text) return 0;
  pid_t pid = 0;
  const std::string_view view(text);
  if (std::from_chars(view.data(), view.data() + view.size(), pid).ec != std::errc{}) return 0;
  return pid;
}

}  // namespace

// Owned by WindowAudio through `open`; its address is the user data of the context callbacks.
struct WindowAudio::State {
  // One recorded playback stream; its address is the callbacks' user data, so it never moves.
  struct Recording {
    State* state = nullptr;
    std::uint32_t sink_input = 0;
    StreamPtr stream;
  };

  pid_t pid = 0;
  BlockSink on_block;
  FailureSink on_failure;
  // Stays false until `open` sees the context ready, so a failure during connection shows only as
  // a null return from `open`; `failed` limits `on_failure` to one call.
  bool ready = false;
  bool failed = false;
  // Declared before `loop`, so it outlives the loop and every recording that pushes into it.
  PcmMixer mixer{[this](const std::string& block) { on_block(block); }};
  // Destroyed in reverse: the recordings, then the context, then the (stopped) loop.
  std::unique_ptr<pa_threaded_mainloop, MainloopFree> loop;
  std::unique_ptr<pa_context, ContextRelease> context;
  std::map<std::uint32_t, std::unique_ptr<Recording>> recordings;

  static void on_context_state(pa_context* context, void* data) {
    auto* self = static_cast<State*>(data);
    const pa_context_state_t now = pa_context_get_state(context);
    if (self->ready && !PA_CONTEXT_IS_GOOD(now) && !self->failed) {
      self->failed = true;
      self->on_failure(pa_strerror(pa_context_errno(context)));
    }
    // Wakes the wait loop in `open`, which checks the new state.
    pa_threaded_mainloop_signal(self->loop.get(), 0);
  }

  static void on_event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* data) {
    auto* self = static_cast<State*>(data);
    // Events for other facilities can arrive only if more is subscribed; they are ignored.
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT) return;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
      self->forget(index);
      return;
    }
    // A new stream, or one that changed (moved to another sink: its recording ended).
    if (kind == PA_SUBSCRIPTION_EVENT_CHANGE) {
      auto known = self->recordings.find(index);
      if (known == self->recordings.end()) return;
      if (PA_STREAM_IS_GOOD(pa_stream_get_state(known->second->stream.get()))) return;
      self->forget(index);
    }
    // The temporary releases the operation handle at once; the query still completes and calls
    // `on_sink_input`.
    OperationPtr(pa_context_get_sink_input_info(context, index, on_sink_input, self));
  }

  static void on_sink_input(pa_context*, const pa_sink_input_info* info, int eol, void* data) {
    auto* self = static_cast<State*>(data);
    // A non-zero `eol` marks the end of the list and carries no info. The `contains` check stops a
    // stream from being recorded twice when the initial list and a new-stream event both report
    // it.
    if (eol != 0 || !info || self->recordings.contains(info->index)) return;
    if (!in_process_tree(process_id_of(*info), self->pid)) return;
    self->record(info->index);
  }

  static void on_readable(pa_stream* stream, std::size_t, void* data) {
    auto* recording = static_cast<Recording*>(data);
    const void* bytes = nullptr;
    std::size_t size = 0;
    // Each peek is paired with a drop, including a hole (null data with a size). Stopping on an
    // error or an empty peek leaves the rest for the next callback.
    while (pa_stream_readable_size(stream) > 0) {
      if (pa_stream_peek(stream, &bytes, &size) < 0 || size == 0) return;
      if (bytes) {  // null: a hole in the recording, nothing to send
        const PcmBuffer buffer{{static_cast<const std::uint8_t*>(bytes), size}, kSpec.channels};
        recording->state->mixer.push(recording->sink_input, to_pcm_block(kDelivered, std::span(&buffer, 1)));
      }
      pa_stream_drop(stream);
    }
  }

  // Records one playback stream on its own from the monitor of the sink it plays to.
  void record(std::uint32_t sink_input) {
    // Any early return below frees the half-made record stream and adds nothing to the mixer; that
    // sound stream is then not recorded.
    auto recording = std::make_unique<Recording>();
    recording->state = this;
    recording->sink_input = sink_input;
    recording->stream.reset(pa_stream_new(context.get(), "window sound", &kSpec, nullptr));
    if (!recording->stream) return;
    pa_stream* stream = recording->stream.get();
    if (pa_stream_set_monitor_stream(stream, sink_input) < 0) return;
    // Set before connecting, so the first fragment is not missed; the Recording is heap-held, so
    // this pointer stays valid while it is in the map.
    pa_stream_set_read_callback(stream, on_readable, recording.get());
    pa_buffer_attr attributes{};
    // The all-ones value asks the server for its default maximum buffer.
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = kFragmentBytes;
    // With PA_STREAM_ADJUST_LATENCY the server sizes its buffers so that fragments of `fragsize`
    // arrive at about that pace.
    if (pa_stream_connect_record(stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0) return;
    mixer.add_source(sink_input);
    recordings.emplace(sink_input, std::move(recording));
  }

  // Erasing first disconnects the record stream before the mixer drops its source. An unknown
  // index changes nothing.
  void forget(std::uint32_t sink_input) {
    recordings.erase(sink_input);
    mixer.remove_source(sink_input);
  }
};

// Each early null return frees `state`; until the loop starts, no thread can see it.
std::unique_ptr<WindowAudio> WindowAudio::open(pid_t pid, BlockSink on_block, FailureSink on_failure) {
  auto state = std::make_unique<State>();
  state->pid = pid;
  state->on_block = std::move(on_block);
  state->on_failure = std::move(on_failure);
  state->loop.reset(pa_threaded_mainloop_new());
  if (!state->loop) return nullptr;
  state->context.reset(pa_context_new(pa_threaded_mainloop_get_api(state->loop.get()), "GOALSCOPE足球助手"));
  if (!state->context) return nullptr;
  pa_context* context = state->context.get();
  pa_context_set_state_callback(context, State::on_context_state, state.get());
  // From here the owner stops the loop before anything is freed, whatever happens next.
  auto audio = std::make_unique<WindowAudio>(std::move(state));
  State& s = *audio->state_;
  if (pa_threaded_mainloop_start(s.loop.get()) < 0) {
    // Cleared so the destructor does not stop a loop that never started.
    s.loop.reset();
    return nullptr;
  }
  // The lock is held while connecting; `pa_threaded_mainloop_wait` releases it while waiting for
  // `on_context_state` to signal.
  pa_threaded_mainloop_lock(s.loop.get());
  // NOAUTOSPAWN means no server is started here; one that is not running makes `open` return
  // nothing.
  bool connected = pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
  while (connected) {
    const pa_context_state_t now = pa_context_get_state(context);
    if (now == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(now))
      connected = false;
    else
      pa_threaded_mainloop_wait(s.loop.get());
  }
  if (connected) {
    s.ready = true;
    pa_context_set_subscribe_callback(context, State::on_event, &s);
    // The subscription is made before the list is asked for, so a stream that starts in between is
    // caught by one or the other; duplicates are dropped in `on_sink_input`.
    OperationPtr(pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));
    OperationPtr(pa_context_get_sink_input_info_list(context, State::on_sink_input, &s));
  }
  pa_threaded_mainloop_unlock(s.loop.get());
  // Destroying `audio` here stops the loop thread before the context goes.
  if (!connected) return nullptr;
  return audio;
}

WindowAudio::WindowAudio(std::unique_ptr<State> state) : state_(std::move(state)) {}

WindowAudio::~WindowAudio() {
  // The loop thread stops first, so no callback runs while the streams and context go.
  if (state_ && state_->loop) pa_threaded_mainloop_stop(state_->loop.get());
}

}  // namespace gscope::capture
