// The test HTTP server: one thread, one connection at a time, every answer closes it.
#include "tests/support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace bmtest {

namespace {

// The cast matters because tolower is undefined for negative values, which a plain char above 127
// can have.
std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A code not listed here gets the phrase "Status", so the status line still has its three parts.
std::string reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// send may take only part of the data, so the loop goes on from the first unsent byte.
// MSG_NOSIGNAL turns a peer that has gone into a false result; otherwise SIGPIPE could end the
// test process.
bool send_all(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

// Reads until the predicate holds or the peer stops sending (5 seconds at most per wait).
bool read_more(int fd, std::string& buffer) {
  pollfd p{fd, POLLIN, 0};
  // A timeout (0) and an error (-1) both end the reading, as does a closed peer below; callers see
  // only false. After true, buffer has grown by at least one byte.
  if (::poll(&p, 1, 5000) <= 0) return false;
  char block[65536];
  ssize_t n = ::recv(fd, block, sizeof block, 0);
  if (n <= 0) return false;
  buffer.append(block, size_t(n));
  return true;
}

}  // namespace

// An empty result can also mean a header sent with an empty value; has_header() tells the two
// apart.
std::string HttpRecord::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (lower(k) == lower(name)) return v;
  return {};
}

bool HttpRecord::has_header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (lower(k) == lower(name)) return true;
  return false;
}

// The socket, the port and the wake pipe must all be ready before the last line starts the thread,
// because serve() uses them without a lock.
HttpServer::HttpServer() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_fd_, 16) != 0) {
    std::perror("test http server");
    std::abort();
  }
  socklen_t len = sizeof a;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  if (::pipe(wake_) != 0) std::abort();
  thread_ = std::thread([this] { serve(); });
}

// The byte makes the wake pipe readable, which ends the endless poll in serve(). The join comes
// before the closes, so the thread never works on a closed descriptor; a request in progress is
// finished first.
HttpServer::~HttpServer() {
  char c = 'q';
  (void)!::write(wake_[1], &c, 1);
  thread_.join();
  ::close(listen_fd_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

std::string HttpServer::site() const { return "http://127.0.0.1:" + std::to_string(port_); }

// The lock is needed because handle() takes replies from the front on the server's thread.
void HttpServer::queue(const HttpReply& reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  queued_.push_back(reply);
}

void HttpServer::set_default(const HttpReply& reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  default_ = reply;
}

// Answers a copy, so a test can walk through it while the thread records more.
std::vector<HttpRecord> HttpServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return records_;
}

size_t HttpServer::request_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return records_.size();
}

void HttpServer::serve() {
  for (;;) {
    pollfd p[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) continue;
    // The wake pipe is looked at before the listener, so a stop wins over connections still
    // waiting.
    if (p[1].revents) return;
    if (!(p[0].revents & POLLIN)) continue;
    int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    handle(fd);
    ::close(fd);
  }
}

void HttpServer::handle(int fd) {
  std::string in;
  size_t head_end;
  while ((head_end = in.find("\r\n\r\n")) == std::string::npos) {
    if (!read_more(fd, in)) return;
    // A TLS greeting or other bytes that begin no request line end the connection at once.
    if (!std::isupper(static_cast<unsigned char>(in[0]))) return;
  }
  HttpRecord r;
  std::string head = in.substr(0, head_end);
  size_t line_end = head.find("\r\n");
  std::string first = head.substr(0, line_end);
  // The target lies between the first and the last space. For "GET /a HTTP/1.1" s1 is 3 and s2 is
  // 6, so two characters from position 4 give "/a".
  size_t s1 = first.find(' '), s2 = first.rfind(' ');
  r.method = first.substr(0, s1);
  r.target = first.substr(s1 + 1, s2 - s1 - 1);
  r.version = first.substr(s2 + 1);
  // A request without headers has no line break in head; pos then starts at the end and the loop
  // is skipped.
  size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
  while (pos < head.size()) {
    size_t e = head.find("\r\n", pos);
    if (e == std::string::npos) e = head.size();
    std::string line = head.substr(pos, e - pos);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      r.headers.emplace_back(line.substr(0, colon), value);
    }
    pos = e + 2;
  }
  // Without the header strtoul reads an empty string and gives 0, so no body is awaited.
  size_t length = std::strtoul(r.header("Content-Length").c_str(), nullptr, 10);
  // The last read may have brought part of the body along; it begins after the 4 bytes of the
  // blank line.
  std::string body = in.substr(head_end + 4);
  // A peer that stops early leaves a shorter body, which is recorded as it came.
  while (body.size() < length)
    if (!read_more(fd, body)) break;
  r.body = body.substr(0, length);

  HttpReply reply;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the answer is sent, so a client that has its answer will find its request in
    // requests(). The reply is copied, and the lock is released before the slow sending.
    records_.push_back(r);
    if (!queued_.empty()) {
      reply = queued_.front();
      queued_.pop_front();
    } else {
      reply = default_;
    }
  }
  // A dropped request has already been recorded and has used up its queued reply.
  if (reply.drop) return;
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
  for (const auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
  out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
  // An answer to HEAD announces the length of the body but must not carry it.
  if (r.method != "HEAD") out += reply.body;
  send_all(fd, out);
  ::shutdown(fd, SHUT_WR);
}

// The port is bound but never listened on, then released, so a connection to it is refused as long
// as no other process takes it.
int unused_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

}  // namespace bmtest
