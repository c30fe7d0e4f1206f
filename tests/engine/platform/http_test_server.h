// A tiny HTTP/1.1 server on 127.0.0.1 with an ephemeral port for web request tests: it answers
// each connection once through a handler, then closes it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::platform::testing {

// Accepts connections on a background thread, one at a time: Serve polls the listening socket,
// ReadRequest collects bytes until headers and body are complete, the request is recorded, and the
// handler's string is sent back before the socket is closed. The handler runs on that thread, so
// whatever it shares with the test needs its own synchronization. The request list is shared under
// a mutex, and an atomic flag tells the thread to stop.
struct HttpRequest {
  std::string method;
  std::string path;
  std::string headers;  // raw header block
  std::string body;
};

// A listening socket bound to 127.0.0.1 on a port the system picks; -1 on failure.
inline int ListenOnLoopback(int* port, int backlog = 16) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The port stays zero, which asks the system for a free one; getsockname reads the choice back
  // after bind.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, backlog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

class HttpTestServer {
 public:
  // The handler returns the whole answer, status line included.
  using Handler = std::function<std::string(const HttpRequest&)>;

  // Starts the thread in the body, when every member is already initialized, including those
  // declared after thread_. If listening fails no thread starts and running() is false.
  explicit HttpTestServer(Handler handler) : handler_(std::move(handler)) {
    fd_ = ListenOnLoopback(&port_);
    if (fd_ >= 0) thread_ = std::thread([this] { Serve(); });
  }
  // The thread must be joined before the socket is closed, since Serve uses fd_ until it returns.
  ~HttpTestServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  bool running() const { return fd_ >= 0; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<HttpRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // Builds a full answer for handlers: Answer(200, "OK", "hi") carries Content-Length: 2, the size
  // in bytes, then a blank line and the body.
  static std::string Answer(int status, const std::string& reason, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The 20 ms timeout bounds how long an idle server takes to notice stop_.
      if (poll(&p, 1, 20) <= 0) continue;
      const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      HttpRequest request;
      if (ReadRequest(client, &request)) {
        {
          std::lock_guard lock(mutex_);
          // Recorded before the handler runs, so a client that has its answer can count on finding
          // its request in requests().
          requests_.push_back(request);
        }
        const std::string answer = handler_(request);
        size_t sent = 0;
        while (sent < answer.size()) {
          // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
          // hung up into an error return instead of a SIGPIPE that would end the test process.
          const ssize_t n = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += static_cast<size_t>(n);
        }
      }
      close(client);
    }
  }

  // Returns false on a stop, 2 seconds of silence, a closed connection or an error; Serve then
  // closes the client without recording or answering.
  bool ReadRequest(int client, HttpRequest* request) {
    std::string data;
    char buffer[4096];
    size_t header_end = std::string::npos;
    size_t body_size = 0;
    for (;;) {
      if (header_end == std::string::npos) {
        // Searches all the data so far, because the blank line may be split between two receives.
        header_end = data.find("\r\n\r\n");
        if (header_end != std::string::npos) {
          request->headers = data.substr(0, header_end);
          // Lower keeps the length, so the offset found also fits the original text. The 15 added
          // next is the length of "content-length:".
          const size_t cl = Lower(request->headers).find("content-length:");
          if (cl != std::string::npos)
            body_size = std::strtoul(request->headers.c_str() + cl + 15, nullptr, 10);
        }
      }
      // The 4 is the blank-line marker: with header_end at 40 and a 5-byte body, 49 bytes are
      // needed. Without a length header the body counts as empty.
      if (header_end != std::string::npos && data.size() >= header_end + 4 + body_size) break;
      pollfd p{client, POLLIN, 0};
      if (stop_ || poll(&p, 1, 2000) <= 0) return false;
      const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
      if (n <= 0) return false;
      data.append(buffer, static_cast<size_t>(n));
    }
    // The header block begins with the request line. For "POST /a HTTP/1.1" the spaces are at 4
    // and 7, giving method "POST" and path "/a".
    const size_t sp1 = request->headers.find(' ');
    const size_t sp2 = request->headers.find(' ', sp1 + 1);
    request->method = request->headers.substr(0, sp1);
    request->path = request->headers.substr(sp1 + 1, sp2 - sp1 - 1);
    request->body = data.substr(header_end + 4, body_size);
    return true;
  }

  static std::string Lower(std::string s) {
    // Goes through unsigned char because tolower is undefined for negative values.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  Handler handler_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
};

}  // namespace engine::platform::testing
