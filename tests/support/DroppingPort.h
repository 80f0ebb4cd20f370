#pragma once

#include <QString>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace flowtest {

// A loopback port whose server takes each connection and closes it at once without a word, as a
// server that goes away in the middle of a request: the client's exchange breaks ("connection
// lost"), where a closed port refuses it before it starts.
class DroppingPort {
public:
  DroppingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) {
          if (errno == EINTR || errno == ECONNABORTED) continue;
          return;  // the listening socket was shut down
        }
        ++dropped_;
        ::close(client);
      }
    });
  }
  ~DroppingPort() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  DroppingPort(const DroppingPort&) = delete;
  DroppingPort& operator=(const DroppingPort&) = delete;

  // 0 when no port could be had.
  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  // Connections taken and closed so far.
  [[nodiscard]] int dropped() const { return dropped_; }

private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<int> dropped_{0};
  std::thread thread_;
};

}  // namespace flowtest
