#include "server/pick_free_port.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace parvane::server {
namespace {

TEST(PickFreePort, GivesALoopbackPortThatCanBeBoundAgain) {
  const std::uint16_t port = pick_free_port();
  ASSERT_NE(port, 0);

  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
      << "port " << port << " was not released";
  ::close(listener);
}

}  // namespace
}  // namespace parvane::server
