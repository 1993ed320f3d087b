// Feeds arbitrary bytes, after a valid upgrade, to a WebSocket server stream set up as
// browser mode's bridge sessions are (same frame limit), and every message it reads to the
// bridge message reader and back out through the replies. The session itself is not
// included: its coroutines do not build with the fuzzing compiler's Asio settings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <boost/beast/_experimental/test/stream.hpp>

#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "bridge_message.hpp"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

// As websocket_session.hpp sets it for the sessions.
constexpr std::size_t bridge_frame_limit = 2 * gscope::max_bridge_message_bytes;

constexpr const char* upgrade =
    "GET /bridge?label=main HTTP/1.1\r\n"
    "Host: 127.0.0.1:8080\r\n"
    "Origin: http://127.0.0.1:8080\r\n"
    "Upgrade: websocket\r\n"
    "Connection: upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
    "Sec-WebSocket-Version: 13\r\n\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gscope;
  net::io_context io;
  beast::test::stream page(io), host(io);
  page.connect(host);
  host.append(upgrade);
  host.append(beast::string_view(reinterpret_cast<const char*>(data), size));
  page.close();

  websocket::stream<beast::test::stream&> ws(host);
  ws.read_message_max(bridge_frame_limit);
  beast::error_code error;
  ws.accept(error);
  beast::flat_buffer buffer;
  while (!error) {
    ws.read(buffer, error);
    if (error) break;
    BridgeMessage message = read_bridge_message(beast::buffers_to_string(buffer.data()));
    buffer.consume(buffer.size());
    if (auto* bad = std::get_if<MalformedMessage>(&message)) {
      (void)reply_text(bad->id, {false, nullptr, bad->error});
    } else if (auto* call = std::get_if<CommandCall>(&message)) {
      (void)reply_text(call->id, {true, call->args, {}});
    }
  }
  return 0;
}
