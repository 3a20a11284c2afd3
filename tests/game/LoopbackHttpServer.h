/*
 * Runs a small server on a background thread so that a test can send real HTTP requests to a local
 * port. The constructor binds, listens and starts the thread; Serve then accepts one connection at
 * a time and Answer reads the request and writes the reply. The test thread sets replies with
 * Respond and reads the request paths with Paths, sharing that state with the server thread under
 * a mutex. The destructor stops the thread before it closes the listening socket.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests: answers every GET with the body set
// last, records the request paths, closes each connection after its answer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LoopbackHttpServer {
 public:
  LoopbackHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reports once the socket is bound.
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0) {
      throw std::runtime_error("the test's loopback HTTP server cannot listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  ~LoopbackHttpServer() {
    // The flag must be set before join, or the loop would never end. An idle loop sees it after at
    // most one 20 ms poll.
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void Respond(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }

  std::vector<std::string> Paths() const {
    std::lock_guard lock(mutex_);
    return paths_;
  }

  // A loopback port that nothing listens on: connecting is refused.
  static int ClosedPort() {
    // The socket is bound to learn a free port number, but never put into the listening state.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(probe);
      throw std::runtime_error("no loopback port to probe");
    }
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd ready{listener_, POLLIN, 0};
      // The timeout brings the loop back to stop_ even when no client connects; accept alone would
      // block.
      if (::poll(&ready, 1, 20) <= 0) continue;
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      Answer(connection);
      ::close(connection);
    }
  }

  void Answer(int connection) {
    std::string request;
    char chunk[1024];
    // Reads until the blank line that ends the headers, as they may arrive in pieces. A silent
    // client is waited for at most 200 times 50 ms, about 10 seconds.
    for (int rounds = 0; request.find("\r\n\r\n") == std::string::npos && rounds < 200; ++rounds) {
      pollfd ready{connection, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
      if (got <= 0) return;
      request.append(chunk, static_cast<std::size_t>(got));
    }
    std::string reply;
    {
      std::lock_guard lock(mutex_);
      // The path lies between the first two spaces: in "GET /a/b HTTP/1.1" they are at 3 and 8, so
      // 4 characters from index 4 give "/a/b".
      const auto first = request.find(' ');
      const auto second = request.find(' ', first + 1);
      if (first != std::string::npos && second != std::string::npos) {
        paths_.push_back(request.substr(first + 1, second - first - 1));
      }
      reply = "HTTP/1.1 " + std::to_string(status_) + (status_ == 200 ? " OK" : " Error") +
              "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body_.size()) +
              "\r\nConnection: close\r\n\r\n" + body_;
    }
    std::size_t sent = 0;
    while (sent < reply.size()) {
      // send may take only part of the data, so the loop goes on from sent. MSG_NOSIGNAL turns a
      // connection closed by the client into an error return instead of a SIGPIPE that would end
      // the test process.
      const ssize_t n = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  // Guards status_, body_ and paths_, which both threads use. It is mutable so that the const
  // Paths can lock it.
  mutable std::mutex mutex_;
  int status_ = 200;
  std::string body_;
  std::vector<std::string> paths_;
  std::thread thread_;
};

}  // namespace testsupport
