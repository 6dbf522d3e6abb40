// The listening socket with its I/O context. The server takes both over, so
// the socket is accepted on by the context that created it. Private to the
// http module: it pulls in Asio.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <string>

#include "http/listener.h"

namespace kelvo::http {

struct Listener::Impl {
  boost::asio::io_context ioc{2};
  boost::asio::ip::tcp::acceptor acceptor{ioc};
  std::string address;
  int port = 0;
};

}  // namespace kelvo::http
