// The out-of-line parts of Asio (with its TLS streams) and Beast.
#include <utility>  // Boost 1.74's coroutine support needs std::exchange declared first

#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
