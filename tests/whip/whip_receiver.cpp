/*
 * Runs a loopback WHIP endpoint for tests: a background thread takes one HTTP connection at a
 * time, and each POST builds a GStreamer webrtcbin peer that answers the offer and then counts the
 * RTP it receives. The server thread and the media streaming threads share State's mutex, which
 * guards the session list, the peers and the counts the pad probes write. State owns sessions and
 * peers through unique_ptr, so the raw pointers handed to GStreamer callbacks keep their
 * addresses. A session's index in the list is also its Location number, which DELETE uses to mark
 * it. The Answering mode, fixed at construction, decides whether a POST is refused, spoiled or
 * wrapped in a JSON envelope.
 */
#include "whip_receiver.hpp"

#include <gst/gst.h>
#include <gst/rtp/gstrtpbuffer.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <utility>  // Asio 1.74 uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>
#include <regex>

namespace gscope::test {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

// One receiving peer: its pipeline and what arrived.
struct Peer {
  // Owned reference; null until answer_offer builds it, and the destructor does nothing while it
  // is null.
  GstElement* pipeline = nullptr;
  // Not unreffed on its own: once added with gst_bin_add, the pipeline holds it.
  GstElement* webrtc = nullptr;
  // State's mutex, shared by every peer; the probes lock it before they write to the session from
  // streaming threads.
  std::mutex* mutex = nullptr;
  // The session this peer's counts go into; owned by State::sessions, which is declared before
  // peers and so is destroyed after them.
  ReceivedSession* session = nullptr;

  // Setting the pipeline to NULL before the unref stops its streaming threads, so no probe runs on
  // a Peer that is gone.
  ~Peer() {
    if (pipeline == nullptr) return;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
};

// Buffer probe on each webrtcbin source pad. It reads media and encoding-name from the pad's caps
// and the RTP marker bit, then updates the session under the mutex. Video counts only packets with
// the marker set, so a frame split over several packets counts once, while audio counts every
// packet. The codec is overwritten with the latest caps on each packet.
GstPadProbeReturn count_packet(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  auto* peer = static_cast<Peer*>(data);
  // Caps can be absent before negotiation; then both strings stay empty and the packet is not
  // counted at all.
  GstCaps* caps = gst_pad_get_current_caps(pad);
  std::string media, encoding;
  if (caps != nullptr) {
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    if (const char* m = gst_structure_get_string(s, "media")) media = m;
    if (const char* e = gst_structure_get_string(s, "encoding-name")) encoding = e;
    gst_caps_unref(caps);
  }
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  bool marker = false;
  // A buffer that does not map as RTP leaves marker false: it adds no video frame but still counts
  // as an audio packet.
  if (gst_rtp_buffer_map(GST_PAD_PROBE_INFO_BUFFER(info), GST_MAP_READ, &rtp)) {
    marker = gst_rtp_buffer_get_marker(&rtp);
    gst_rtp_buffer_unmap(&rtp);
  }
  // The lock is taken only after the GStreamer reads, so it covers just the session fields.
  std::lock_guard lock(*peer->mutex);
  if (media == "video") {
    peer->session->video_codec = encoding;
    if (marker) ++peer->session->video_frames;
  } else if (media == "audio") {
    peer->session->audio_codec = encoding;
    ++peer->session->audio_packets;
  }
  // OK lets the buffer flow on to its fakesink.
  return GST_PAD_PROBE_OK;
}

// webrtcbin emits this for every new pad; sink pads are ignored, and each source pad gets its own
// fakesink so its stream is pulled through and dropped.
void on_pad_added(GstElement*, GstPad* pad, gpointer data) {
  auto* peer = static_cast<Peer*>(data);
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  // sync off so buffers are not held to the clock; async off so the new sink does not hold up the
  // running pipeline's state change.
  g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
  gst_bin_add(GST_BIN(peer->pipeline), sink);
  // The pipeline is already PLAYING, so the new sink has to be raised to that state or it would
  // stay in NULL and block the stream.
  gst_element_sync_state_with_parent(sink);
  GstPad* sink_pad = gst_element_get_static_pad(sink, "sink");
  gst_pad_link(pad, sink_pad);
  gst_object_unref(sink_pad);
  // The probe sits on webrtcbin's own pad with the Peer as its data, so it sees every buffer sent
  // on to the sink.
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, count_packet, peer, nullptr);
}

// Blocks until the promise is answered. The reply stays owned by the promise, so it is valid only
// until the promise is unreffed.
const GstStructure* wait_reply(GstPromise* promise) {
  gst_promise_wait(promise);
  return gst_promise_get_reply(promise);
}

// Answers `offer` from a new receiving peer; the answer's text, or "" when refused.
std::string answer_offer(Peer& peer, const std::string& offer) {
  // The pipeline is built and set PLAYING before any description is set, so pads added during
  // negotiation land in a running pipeline.
  peer.pipeline = gst_pipeline_new(nullptr);
  peer.webrtc = gst_element_factory_make("webrtcbin", nullptr);
  // max-bundle lets all media sections share one transport.
  g_object_set(peer.webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
  gst_bin_add(GST_BIN(peer.pipeline), peer.webrtc);
  // The callback gets &peer, so the Peer must keep its address for the pipeline's life; post holds
  // it in a unique_ptr for that reason.
  g_signal_connect(peer.webrtc, "pad-added", G_CALLBACK(on_pad_added), &peer);
  gst_element_set_state(peer.pipeline, GST_STATE_PLAYING);

  GstSDPMessage* sdp = nullptr;
  gst_sdp_message_new(&sdp);
  gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(offer.data()), guint(offer.size()), sdp);
  // The description takes ownership of sdp, so only the description is freed below.
  GstWebRTCSessionDescription* remote = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_OFFER, sdp);
  GstPromise* promise = gst_promise_new();
  g_signal_emit_by_name(peer.webrtc, "set-remote-description", remote, promise);
  // Only the wait matters here: the reply is not inspected, and failure is judged by whether
  // create-answer yields an answer.
  wait_reply(promise);
  gst_promise_unref(promise);
  gst_webrtc_session_description_free(remote);

  promise = gst_promise_new();
  g_signal_emit_by_name(peer.webrtc, "create-answer", nullptr, promise);
  GstWebRTCSessionDescription* answer = nullptr;
  if (const GstStructure* reply = wait_reply(promise))
    gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answer, nullptr);
  gst_promise_unref(promise);
  // No answer means refused: the empty string becomes a 400 in post, and the half-built pipeline
  // is torn down by ~Peer.
  if (answer == nullptr) return {};
  promise = gst_promise_new();
  g_signal_emit_by_name(peer.webrtc, "set-local-description", answer, promise);
  wait_reply(promise);
  gst_promise_unref(promise);
  gst_webrtc_session_description_free(answer);

  // Waits up to 100 × 20 ms = 2 s for ICE gathering to complete, so the description read next
  // carries the candidates; after that it goes on with whatever was gathered.
  for (int i = 0; i < 100; ++i) {
    GstWebRTCICEGatheringState state;
    g_object_get(peer.webrtc, "ice-gathering-state", &state, nullptr);
    if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) break;
    std::this_thread::sleep_for(20ms);
  }
  GstWebRTCSessionDescription* local = nullptr;
  // The local description is read back instead of `answer` because webrtcbin adds the gathered
  // candidates to it.
  g_object_get(peer.webrtc, "local-description", &local, nullptr);
  gchar* text = gst_sdp_message_as_text(local->sdp);
  std::string result = text;
  g_free(text);
  gst_webrtc_session_description_free(local);
  return result;
}

}  // namespace

// Everything the server thread and WhipReceiver share; held by shared_ptr so that the thread's own
// copy keeps it alive.
struct WhipReceiver::State {
  Answering answering;
  net::io_context io;
  // Port 0 asks for a free loopback port; url() reads the chosen port back from the acceptor.
  tcp::acceptor acceptor{io, {net::ip::make_address_v4("127.0.0.1"), 0}};
  std::mutex mutex;
  // A session's index here is its number in Location and DELETE paths; entries are never removed,
  // so numbers stay stable.
  std::vector<std::unique_ptr<ReceivedSession>> sessions;
  // Kept alive until the receiver goes; declared after sessions, so they are destroyed first while
  // the sessions their probes write to still exist.
  std::vector<std::unique_ptr<Peer>> peers;
  // Set by the destructor and checked after each accept, so the wake-up connection ends the loop.
  std::atomic<bool> stopping{false};

  // Content-Type is sent only with a body, so the empty replies carry none; prepare_payload sets
  // Content-Length. 11 means HTTP/1.1.
  http::response<http::string_body> reply(http::status status, std::string body, const char* type) {
    http::response<http::string_body> response{status, 11};
    if (!body.empty()) response.set(http::field::content_type, type);
    response.body() = std::move(body);
    response.prepare_payload();
    return response;
  }

  http::response<http::string_body> post(const http::request<http::string_body>& request) {
    // The refusal modes answer before any peer or session exists, so they leave sessions() empty.
    if (answering == Answering::NotFoundWithBody) return reply(http::status::not_found, "no such stream", "text/plain");
    if (answering == Answering::ErrorWithoutBody) return reply(http::status::service_unavailable, "", "text/plain");
    if (answering == Answering::NotSdp) return reply(http::status::created, "<html>hello</html>", "application/sdp");

    auto session = std::make_unique<ReceivedSession>();
    std::string offer = request.body();
    // The envelope body is JSON; the offer and the bearer come from its sdp and bearer fields,
    // each empty when absent.
    if (answering == Answering::ProxyEnvelope) {
      auto body = nlohmann::json::parse(request.body(), nullptr, false);
      offer = body.value("sdp", "");
      session->proxy_bearer = body.value("bearer", "");
    }
    session->offer = offer;
    // An absent Authorization header gives an empty string.
    session->authorization = std::string(request[http::field::authorization]);
    auto peer = std::make_unique<Peer>();
    peer->mutex = &mutex;
    peer->session = session.get();
    // Negotiation runs on the server thread without the mutex held, so sessions() callers are not
    // blocked; probes may already lock it meanwhile.
    std::string answer = answer_offer(*peer, offer);
    if (answer.empty()) return reply(http::status::bad_request, "offer refused", "text/plain");
    if (answering == Answering::WithoutVideo)
      answer = std::regex_replace(answer, std::regex("m=video [0-9]+"), "m=video 0");
    if (answering == Answering::Unreachable) {
      // Neither candidates nor their end: only the host's own limit can tell the push failed.
      answer = std::regex_replace(answer, std::regex("a=(candidate:[^\r\n]*|end-of-candidates)\r\n"), "");
      peer.reset();  // nobody answers the connectivity checks
    }
    // The session is stored even for Unreachable, whose peer is dropped, so the offer and a later
    // DELETE can still be checked.
    std::lock_guard lock(mutex);
    // The size before push_back is the new session's number: the first POST gets 0 and so the
    // Location whip/session/0.
    const std::size_t index = sessions.size();
    sessions.push_back(std::move(session));
    // peer is null only in the Unreachable case.
    if (peer) peers.push_back(std::move(peer));
    // The envelope answers 200 with the SDP under data.sdp and no Location, so the client gets no
    // session URL to delete.
    if (answering == Answering::ProxyEnvelope) {
      nlohmann::json envelope{{"code", 0}, {"message", "ok"}, {"data", {{"sdp", answer}}}};
      return reply(http::status::ok, envelope.dump(), "application/json");
    }
    auto response = reply(http::status::created, answer, "application/sdp");
    response.set(http::field::location, "whip/session/" + std::to_string(index));
    return response;
  }

  // Only marks the session deleted; its peer keeps running until the receiver is destroyed.
  http::response<http::string_body> remove(const std::string& target) {
    std::smatch match;
    // regex_match needs the whole target, so a query string or a trailing slash gives 404.
    if (!std::regex_match(target, match, std::regex("/whip/session/([0-9]+)")))
      return reply(http::status::not_found, "", "");
    std::lock_guard lock(mutex);
    const std::size_t index = std::stoul(match[1]);
    if (index >= sessions.size()) return reply(http::status::not_found, "", "");
    sessions[index]->deleted = true;
    return reply(http::status::no_content, "", "");
  }

  // One connection per request, one after another: accept, read a single request, answer, shut
  // down. A long negotiation in post holds up every later request.
  void serve(std::atomic<std::size_t>& requests) {
    while (!stopping.load()) {
      tcp::socket socket(io);
      beast::error_code error;
      acceptor.accept(socket, error);
      // An accept error or the stop flag ends the loop; the destructor's wake-up connection
      // arrives as a normal accept with stopping already set.
      if (error || stopping.load()) break;
      beast::flat_buffer buffer;
      http::request<http::string_body> request;
      http::read(socket, buffer, request, error);
      // A connection that sends no complete request is dropped and not counted.
      if (error) continue;
      // Counts every parsed request of any method; the proxy test uses it to see that no DELETE
      // came.
      ++requests;
      const std::string target(request.target());
      auto response = request.method() == http::verb::post      ? post(request)
                      : request.method() == http::verb::delete_ ? remove(target)
                                                                : reply(http::status::method_not_allowed, "", "");
      http::write(socket, response, error);
      socket.shutdown(tcp::socket::shutdown_both, error);
    }
  }
};

WhipReceiver::WhipReceiver(Answering answering) : state_(std::make_shared<State>()) {
  gst_init(nullptr, nullptr);
  state_->answering = answering;
  // The lambda's copy of the shared_ptr keeps State alive, but it also captures this for
  // requests_, so the thread must be joined before the receiver goes.
  server_ = std::thread([state = state_, this] { state->serve(requests_); });
}

WhipReceiver::~WhipReceiver() {
  // Set before the wake-up connection so the accept it completes already sees the flag.
  state_->stopping.store(true);
  // Wakes the blocking accept.
  beast::error_code ignored;
  net::io_context io;
  tcp::socket poke(io);
  // A blocking accept has no timeout, so connecting to the own port is what returns it; a failed
  // connect is ignored.
  poke.connect(state_->acceptor.local_endpoint(), ignored);
  server_.join();
  std::lock_guard lock(state_->mutex);
  // Peers are cleared under the lock, which stops every pipeline before State and its sessions can
  // go.
  state_->peers.clear();
}

std::string WhipReceiver::url() const {
  // The ProxyEnvelope mode is served at /stream/whip; the server itself does not check the POST
  // path.
  const char* path = state_->answering == Answering::ProxyEnvelope ? "/stream/whip" : "/whip";
  return "http://127.0.0.1:" + std::to_string(state_->acceptor.local_endpoint().port()) + path;
}

// Copies under the mutex, so the counts form one snapshot against concurrent probe writes.
std::vector<ReceivedSession> WhipReceiver::sessions() {
  std::lock_guard lock(state_->mutex);
  std::vector<ReceivedSession> copy;
  for (const auto& session : state_->sessions) copy.push_back(*session);
  return copy;
}

}  // namespace gscope::test
