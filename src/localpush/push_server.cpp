#include "push_server.hpp"

#include <fcntl.h>

#include <chrono>
#include <thread>

#include "command.hpp"
#include "pipe_writer.hpp"
#include "push_session.hpp"

namespace gscope::localpush {
namespace {

constexpr auto accept_poll = std::chrono::milliseconds(50);

}  // namespace

PushServer::PushServer(std::vector<std::string> allowed_origins, std::shared_ptr<const std::atomic<bool>> stop)
    : acceptor_(io_), allowed_origins_(std::move(allowed_origins)), stop_(std::move(stop)) {
  beast::error_code error;
  const tcp::endpoint loopback(net::ip::make_address_v4("127.0.0.1"), 0);
  acceptor_.open(loopback.protocol(), error);
  if (!error) acceptor_.bind(loopback, error);
  if (!error) acceptor_.listen(net::socket_base::max_listen_connections, error);
  if (error) throw CommandError("本地 WS 绑定失败：" + error.message());
  port_ = acceptor_.local_endpoint().port();
  acceptor_.non_blocking(true, error);
  if (error) throw CommandError(error.message());
}

std::optional<tcp::socket> PushServer::accept_next() {
  for (;;) {
    tcp::socket socket(io_);
    beast::error_code error;
    acceptor_.accept(socket, error);
    if (!error) {
      socket.non_blocking(false, error);
      // A frame is megabytes: a deep receive buffer lets the page send ahead while a frame
      // is being handed to ffmpeg.
      socket.set_option(net::socket_base::receive_buffer_size(4 << 20), error);
      return socket;
    }
    if (error == net::error::would_block || error == net::error::try_again) {
      std::this_thread::sleep_for(accept_poll);
      if (stop_->load()) return std::nullopt;
    } else if (error != net::error::interrupted) {
      return std::nullopt;
    }
  }
}

void PushServer::run(UniqueFd encoder_input, unsigned short audio_port, unsigned fps) {
  SigpipeBlock sigpipe_block;
  // Frames wait on a full pipe in short steps, so the session can connect the sound meanwhile.
  ::fcntl(encoder_input.get(), F_SETFL, ::fcntl(encoder_input.get(), F_GETFL) | O_NONBLOCK);
  // A larger pipe takes a frame in fewer steps (the system may grant less; that only costs time).
  ::fcntl(encoder_input.get(), F_SETPIPE_SZ, 1 << 20);
  SessionContext context{allowed_origins_, *stop_, encoder_input.get(), audio_port, fps};
  while (std::optional<tcp::socket> socket = accept_next()) {
    SessionEnd end = SessionEnd::Served;
    io_.restart();
    net::co_spawn(io_, run_push_session(std::move(*socket), context),
                  [&end](std::exception_ptr failure, SessionEnd result) {
                    if (!failure) end = result;
                  });
    io_.run();
    if (end == SessionEnd::Served || stop_->load()) break;
  }
  beast::error_code ignored;
  acceptor_.close(ignored);
  encoder_input.reset();
}

}  // namespace gscope::localpush
