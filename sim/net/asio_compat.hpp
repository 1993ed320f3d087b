#pragma once
// Boost 1.74's awaitable.hpp uses std::exchange without including <utility>; g++ 12's
// headers no longer pull it in transitively, so it has to come first.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace gscope::standin {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

}  // namespace gscope::standin
