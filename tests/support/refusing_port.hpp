#pragma once
// A loopback port where every connection is refused, held for as long as the object lives:
// the socket is bound but never listens, so no test running beside this one can take the
// port meanwhile (a port merely released could be reused at once).
#include <netinet/in.h>
#include <sys/socket.h>

#include <stdexcept>

#include "unique_fd.hpp"

namespace gscope::test {

class refusing_port {
 public:
  refusing_port() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (!socket_ || ::bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot hold a loopback port");
    port_ = ntohs(address.sin_port);
  }

  unsigned short port() const { return port_; }

 private:
  gscope::UniqueFd socket_;
  unsigned short port_ = 0;
};

}  // namespace gscope::test
