/*
 * Builds one GStreamer pipeline from a launch string: two live appsrc branches, raw RGBA video and
 * interleaved s16 stereo sound, encoded and payloaded into a webrtcbin. Construction initialises
 * GStreamer once, picks H.264 when x264enc exists and VP8 otherwise, and sets the STUN/TURN
 * servers and non-blocking leaky source queues. It then adds an encoded-frame counter and state
 * notifications, goes to PLAYING, primes both sources and waits until both webrtcbin sink pads
 * carry caps. After that the caller takes create_offer's SDP elsewhere and hands the reply to
 * accept_answer, while push_frame and push_sound stamp buffers from the pipeline clock and
 * next_error polls the bus.
 */
#include "whip_pipeline.hpp"

#include <gst/app/gstappsrc.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <mutex>
#include <thread>
#include <vector>

#include "command.hpp"

namespace gscope::whip {
namespace {

using namespace std::chrono_literals;

// Both payload types lie in the dynamic RTP range 96–127 and are written into the payloaders' pt
// properties.
constexpr int video_pt = 96;
constexpr int audio_pt = 111;
// x264enc takes this in kbit/s, while vp8enc's target-bitrate takes bit/s, so the VP8 branch
// multiplies it to 1500000.
constexpr unsigned video_kbps = 1500;  // the cap the studio's WHIP push keeps
// Used both in the audio caps and in the timestamp arithmetic; one second of stereo s16 is 48000 ×
// 4 = 192000 bytes.
constexpr unsigned sample_rate = 48000;
constexpr auto caps_wait = 10s;
constexpr auto gather_wait = 1s;  // a STUN server out of reach must not hold the push up
// This is the sleep between gathering-state reads and the bus wait between caps checks.
constexpr auto poll_step = 20ms;
// Sound stamped by its count drifts from the clock when the page drops or bunches blocks;
// past this it is stamped afresh from the clock.
constexpr GstClockTime sound_resync = 200 * GST_MSECOND;

void init_gstreamer() {
  static std::once_flag once;
  static std::string failure;
  // call_once runs gst_init_check at most once per process. The failure text is kept, so every
  // later call rethrows the same error instead of retrying.
  std::call_once(once, [] {
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
      // The fallback keeps failure non-empty after a failed init, because an empty failure is what
      // marks success below.
      failure = error ? error->message : "gst_init";
      g_clear_error(&error);
    }
  });
  if (!failure.empty()) throw CommandError(pipeline_unavailable + failure);
}

bool has_element(const char* name) {
  // The factory lookup returns a reference, which is dropped at once; no element is created just
  // to test for the plugin.
  GstElementFactory* factory = gst_element_factory_find(name);
  if (factory == nullptr) return false;
  gst_object_unref(factory);
  return true;
}

std::string video_branch(const PipelineSettings& s, Codec codec) {
  // This counts frames: at 30 fps it gives 60, so there is a key frame every two seconds.
  const std::string key_interval = std::to_string(2 * s.fps);  // a key frame at least every 2 s
  // In the H.264 branch, config-interval=-1 makes rtph264pay resend SPS/PPS with every key frame,
  // so a receiver joining late can decode. The caps filter fixes the profile at constrained
  // baseline.
  std::string encoder =
      codec == Codec::H264
          ? "x264enc tune=zerolatency speed-preset=veryfast bframes=0 bitrate=" + std::to_string(video_kbps) +
                " vbv-buf-capacity=1000 key-int-max=" + key_interval +
                " ! video/x-h264,profile=constrained-baseline,stream-format=byte-stream ! h264parse"
                " ! rtph264pay config-interval=-1 aggregate-mode=zero-latency pt=" +
                std::to_string(video_pt)
          : "vp8enc deadline=1 cpu-used=8 end-usage=cbr target-bitrate=" + std::to_string(video_kbps * 1000) +
                " keyframe-max-dist=" + key_interval + " ! rtpvp8pay pt=" + std::to_string(video_pt);
  // With 1280×720 at 30 fps the caps read width=1280,height=720,framerate=30/1. Because "
  // name=video_pay" follows the encoder string, which ends with the payloader, the name lands on
  // rtph264pay or rtpvp8pay. "webrtc." then links to a new sink pad of the element named webrtc.
  return "appsrc name=video is-live=true format=time caps=video/x-raw,format=RGBA,width=" + std::to_string(s.width) +
         ",height=" + std::to_string(s.height) + ",framerate=" + std::to_string(s.fps) +
         "/1 ! videoconvert ! video/x-raw,format=I420 ! " + encoder + " name=video_pay ! webrtc. ";
}

// audioconvert and audioresample let opusenc negotiate its own input format from the fixed S16LE
// 48 kHz caps.
std::string audio_branch() {
  return "appsrc name=audio is-live=true format=time caps=audio/x-raw,format=S16LE,rate=" +
         std::to_string(sample_rate) +
         ",channels=2,layout=interleaved ! audioconvert ! audioresample ! opusenc bitrate=128000 ! rtpopuspay pt=" +
         std::to_string(audio_pt) + " ! webrtc. ";
}

// Reads an enum-typed GObject property through a gint, relying on GLib storing enum values as int.
template <typename Enum>
Enum enum_property(GstElement* element, const char* name) {
  gint value = 0;
  g_object_get(element, name, &value, nullptr);
  return static_cast<Enum>(value);
}

// Any state not listed, including the NEW state itself, maps to New.
ConnectionState connection_of(GstWebRTCPeerConnectionState state) {
  switch (state) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING:
      return ConnectionState::Connecting;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED:
      return ConnectionState::Connected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED:
      return ConnectionState::Disconnected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED:
      return ConnectionState::Failed;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED:
      return ConnectionState::Closed;
    default:
      return ConnectionState::New;
  }
}

IceState ice_of(GstWebRTCICEConnectionState state) {
  switch (state) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING:
      return IceState::Checking;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED:
      return IceState::Connected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED:
      return IceState::Completed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED:
      return IceState::Failed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED:
      return IceState::Disconnected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED:
      return IceState::Closed;
    default:
      return IceState::New;
  }
}

// Both notify signals land here, and each call reports the current pair of states, not just the
// one that changed. data points at the on_state_ member, so the pipeline must stay in place while
// the handlers are connected.
void on_state_notify(GstElement* webrtc, GParamSpec*, gpointer data) {
  const auto& handler = *static_cast<const StateHandler*>(data);
  handler(connection_of(enum_property<GstWebRTCPeerConnectionState>(webrtc, "connection-state")),
          ice_of(enum_property<GstWebRTCICEConnectionState>(webrtc, "ice-connection-state")));
}

// Runs on the streaming thread for each buffer reaching the payloader's sink pad; the counter is
// atomic because frames_encoded() reads it from other threads.
GstPadProbeReturn count_frame(GstPad*, GstPadProbeInfo*, gpointer counter) {
  static_cast<std::atomic<std::uint64_t>*>(counter)->fetch_add(1);
  return GST_PAD_PROBE_OK;
}

// Waits for a promise's reply; the reply's error, if any, becomes the thrown text.
const GstStructure* await_reply(GstPromise* promise, const std::string& failure) {
  // Any result other than REPLIED, such as interrupted or expired, throws the plain failure text.
  if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) throw CommandError(failure);
  const GstStructure* reply = gst_promise_get_reply(promise);
  // webrtcbin reports a refusal as an "error" field in the reply, and its message is appended
  // after the failure text.
  if (reply != nullptr && gst_structure_has_field(reply, "error")) {
    GError* error = nullptr;
    gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
    std::string text = failure + (error ? std::string("：") + error->message : "");
    g_clear_error(&error);
    throw CommandError(text);
  }
  // The reply stays owned by the promise, so it is valid only while the caller still holds that
  // promise.
  return reply;
}

GstBuffer* buffer_of(const std::uint8_t* bytes, std::size_t size) {
  // Copies the bytes into a fresh buffer, so the caller's memory is not referenced after the call.
  GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
  gst_buffer_fill(buffer, 0, bytes, size);
  return buffer;
}

}  // namespace

WhipPipeline::WhipPipeline(const PipelineSettings& settings, StateHandler on_state)
    : settings_(settings), on_state_(std::move(on_state)) {
  init_gstreamer();
  // webrtcbin's ICE runs on libnice, so both are checked before anything is built.
  if (!has_element("webrtcbin") || !has_element("nicesrc"))
    throw CommandError(std::string(pipeline_unavailable) + "缺少 webrtcbin 或 libnice");
  // H.264 is what the media server can forward to RTMP; VP8 only where it cannot be made.
  codec_ = has_element("x264enc") ? Codec::H264 : Codec::Vp8;
  const std::string description =
      "webrtcbin name=webrtc bundle-policy=max-bundle " + video_branch(settings_, codec_) + audio_branch();
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  // gst_parse_launch can return a partly built pipeline together with an error; any error is
  // treated as fatal, and the partial result is released.
  if (error != nullptr) {
    std::string text = pipeline_unavailable + std::string(error->message);
    g_clear_error(&error);
    if (pipeline != nullptr) gst_object_unref(pipeline);
    throw CommandError(text);
  }
  // From here pipeline_ owns the pipeline, so later throws in this constructor release it through
  // the member's deleter.
  pipeline_.reset(pipeline);
  GstBin* bin = GST_BIN(pipeline);
  webrtc_ = gst_bin_get_by_name(bin, "webrtc");
  video_ = gst_bin_get_by_name(bin, "video");
  audio_ = gst_bin_get_by_name(bin, "audio");
  // The bin holds them; the extra references from the lookups are dropped at once.
  gst_object_unref(webrtc_);
  gst_object_unref(video_);
  gst_object_unref(audio_);

  g_object_set(webrtc_, "stun-server", settings_.ice.stun.c_str(), nullptr);
  for (const std::string& turn : settings_.ice.turns) {
    gboolean added = FALSE;
    // The returned flag is not consulted, so each TURN entry is offered and the loop goes on
    // either way.
    g_signal_emit_by_name(webrtc_, "add-turn-server", turn.c_str(), &added);
  }
  // A slow encoder drops the oldest waiting frame rather than delaying the live picture.
  const guint64 frame_bytes = guint64(settings_.width) * settings_.height * 4;
  g_object_set(video_, "max-bytes", 2 * frame_bytes, "block", FALSE, nullptr);
  gst_util_set_object_arg(G_OBJECT(video_), "leaky-type", "upstream");
  // 48000 × 4 = 192000 bytes, which is one second of stereo sound.
  g_object_set(audio_, "max-bytes", guint64(sample_rate * 4), "block", FALSE, nullptr);
  gst_util_set_object_arg(G_OBJECT(audio_), "leaky-type", "upstream");

  // The probe sits on the payloader's sink pad, so it counts encoded frames. The probe stays
  // installed after the pad reference is released at the end of the constructor.
  GstElement* payloader = gst_bin_get_by_name(bin, "video_pay");
  GstPadPtr encoded(gst_element_get_static_pad(payloader, "sink"));
  gst_object_unref(payloader);
  gst_pad_add_probe(encoded.get(), GST_PAD_PROBE_TYPE_BUFFER, count_frame, &frames_encoded_, nullptr);

  // The handler ids are kept so the destructor can disconnect them before the pipeline stops.
  state_handlers_[0] = g_signal_connect(webrtc_, "notify::connection-state", G_CALLBACK(on_state_notify), &on_state_);
  state_handlers_[1] =
      g_signal_connect(webrtc_, "notify::ice-connection-state", G_CALLBACK(on_state_notify), &on_state_);

  // Live sources do not preroll, so only an outright FAILURE is treated as an error.
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    throw CommandError(std::string(pipeline_unavailable) + "管线无法启动");
  // The clock and base time are read only after PLAYING, because the pipeline picks them on that
  // transition; running_time depends on both.
  clock_.reset(gst_pipeline_get_clock(GST_PIPELINE(pipeline)));
  base_time_ = gst_element_get_base_time(pipeline);
  // Priming must come first: the caps wait below only ends once a buffer has flowed through each
  // branch.
  prime();
  wait_for_caps();
}

WhipPipeline::~WhipPipeline() {
  if (!pipeline_) return;
  // Disconnecting first means no notification reaches on_state_ while the pipeline goes down.
  for (gulong handler : state_handlers_) {
    if (handler != 0) g_signal_handler_disconnect(webrtc_, handler);
  }
  // Going to NULL stops the streaming threads; pipeline_'s own release then frees the elements.
  gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
}

GstClockTime WhipPipeline::running_time() const {
  // Without a clock, every buffer is stamped 0; a clock time before base time is also clamped to
  // 0.
  GstClockTime now = clock_ ? gst_clock_get_time(clock_.get()) : 0;
  return now > base_time_ ? now - base_time_ : 0;
}

// webrtcbin offers what its inputs carry, and the app sources say nothing before their first
// buffer: a black frame and a moment of silence make both branches announce their formats.
void WhipPipeline::prime() {
  std::vector<std::uint8_t> black(std::size_t(settings_.width) * settings_.height * 4, 0);
  // Every fourth byte (index 3, 7, …) is alpha, so the frame is opaque black.
  for (std::size_t i = 3; i < black.size(); i += 4) black[i] = 255;
  push_frame(black.data(), black.size());
  // 48000 / 50 = 960 frames × 4 bytes = 3840 bytes.
  std::vector<std::uint8_t> silence(sample_rate / 50 * 4, 0);  // 20 ms, one Opus frame
  push_sound(silence.data(), silence.size());
}

void WhipPipeline::wait_for_caps() {
  const auto deadline = std::chrono::steady_clock::now() + caps_wait;
  for (;;) {
    bool ready = true;
    // Each round counts webrtcbin's sink pads and needs exactly two, video and audio, both with
    // current caps. Any iterator result other than OK, including a resync, just ends the round,
    // and the next round retries.
    GstIterator* pads = gst_element_iterate_sink_pads(webrtc_);
    GValue item = G_VALUE_INIT;
    int count = 0;
    while (gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
      ready = ready && gst_pad_has_current_caps(GST_PAD(g_value_get_object(&item)));
      ++count;
      g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(pads);
    if (ready && count == 2) return;
    if (std::chrono::steady_clock::now() > deadline)
      throw CommandError(std::string(pipeline_unavailable) + "编码器未就绪");
    // The bus wait doubles as the pause between rounds, so an encoder error ends the wait at once
    // with its own text.
    if (auto error = next_error(poll_step)) throw CommandError(pipeline_unavailable + *error);
  }
}

std::string WhipPipeline::create_offer() {
  GstPromisePtr made(gst_promise_new());
  // The sequence is create-offer, set-local-description, wait for gathering, then read
  // local-description back. The returned SDP therefore carries the candidates found so far, not
  // the bare offer.
  g_signal_emit_by_name(webrtc_, "create-offer", nullptr, made.get());
  const GstStructure* reply = await_reply(made.get(), "WebRTC 无法生成 offer");
  GstWebRTCSessionDescription* offer = nullptr;
  // gst_structure_get hands out a copy of the boxed offer, which is freed once it has been set.
  gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
  if (offer == nullptr) throw CommandError("WebRTC 无法生成 offer");
  GstPromisePtr set(gst_promise_new());
  g_signal_emit_by_name(webrtc_, "set-local-description", offer, set.get());
  gst_webrtc_session_description_free(offer);
  await_reply(set.get(), "WebRTC 无法设置本地描述");
  wait_for_gathering();

  GstWebRTCSessionDescription* local = nullptr;
  // g_object_get also returns a copy of the local description, freed below after its text is
  // taken.
  g_object_get(webrtc_, "local-description", &local, nullptr);
  if (local == nullptr) throw CommandError("WebRTC 无法生成 offer");
  GText text(gst_sdp_message_as_text(local->sdp));
  gst_webrtc_session_description_free(local);
  // The text is copied into the std::string before GText frees it.
  return text.get();
}

void WhipPipeline::wait_for_gathering() {
  const auto deadline = std::chrono::steady_clock::now() + gather_wait;
  // Polls every 20 ms for at most one second and, unlike the caps wait, never throws: the offer
  // goes out with whatever candidates exist.
  while (enum_property<GstWebRTCICEGatheringState>(webrtc_, "ice-gathering-state") !=
             GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(poll_step);
  }
}

void WhipPipeline::accept_answer(const std::string& text) {
  GstSDPMessage* sdp = nullptr;
  gst_sdp_message_new(&sdp);
  if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.data()), guint(text.size()), sdp) !=
      GST_SDP_OK) {
    gst_sdp_message_free(sdp);
    throw CommandError("WHIP 应答不是有效的 SDP");
  }
  // On success the session description takes ownership of sdp, so sdp is freed only through
  // answer.
  GstWebRTCSessionDescription* answer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
  GstPromisePtr set(gst_promise_new());
  g_signal_emit_by_name(webrtc_, "set-remote-description", answer, set.get());
  gst_webrtc_session_description_free(answer);
  await_reply(set.get(), "WHIP 应答无法使用");
}

bool WhipPipeline::push_frame(const std::uint8_t* rgba, std::size_t size) {
  GstBuffer* buffer = buffer_of(rgba, size);
  // The PTS is the arrival time on the pipeline clock. At 30 fps the duration is 33333333 ns.
  // appsrc takes ownership of the buffer, and any flow result other than OK, such as flushing or
  // EOS, returns false.
  GST_BUFFER_PTS(buffer) = running_time();
  GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale_int(GST_SECOND, 1, int(settings_.fps));
  return gst_app_src_push_buffer(GST_APP_SRC(video_), buffer) == GST_FLOW_OK;
}

bool WhipPipeline::push_sound(const std::uint8_t* pcm, std::size_t size) {
  // One frame is 2 channels × 2 bytes, and any trailing partial frame is dropped by the frames * 4
  // copy below.
  const std::uint64_t frames = size / 4;
  // Fewer than four bytes pushes nothing and still reports the sound as taken.
  if (frames == 0) return true;
  const GstClockTime now = running_time();
  GstClockTime counted =
      sound_anchor_ ? *sound_anchor_ + gst_util_uint64_scale(samples_sent_, GST_SECOND, sample_rate) : now;
  // A block well before or after its count's time starts a new count from the clock.
  if (!sound_anchor_ || counted + sound_resync < now || counted > now + sound_resync) {
    sound_anchor_ = now;
    samples_sent_ = 0;
    counted = now;
  }
  GstBuffer* buffer = buffer_of(pcm, frames * 4);
  GST_BUFFER_PTS(buffer) = counted;
  GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(frames, GST_SECOND, sample_rate);
  // The count grows only after stamping, so the next block starts where this one ends.
  samples_sent_ += frames;
  return gst_app_src_push_buffer(GST_APP_SRC(audio_), buffer) == GST_FLOW_OK;
}

std::optional<std::string> WhipPipeline::next_error(std::chrono::milliseconds wait) {
  // The bus is fetched on each call and waited on for at most `wait`, filtered to errors and end
  // of stream.
  GstBusPtr bus(gst_element_get_bus(pipeline_.get()));
  GstMessagePtr message(gst_bus_timed_pop_filtered(bus.get(), GstClockTime(wait.count()) * GST_MSECOND,
                                                   GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS)));
  if (!message) return std::nullopt;
  // End of stream is returned as an error text too, so callers treat a pipeline that has ended as
  // broken.
  if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS) return std::string("管线已结束");
  GError* error = nullptr;
  gst_message_parse_error(message.get(), &error, nullptr);
  std::string text = error ? error->message : "管线出错";
  g_clear_error(&error);
  return text;
}

}  // namespace gscope::whip
