// Byte-stream ports on POSIX: buffered writes to files, device files and raw TCP sockets.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/bytestream.h"
#include "platform/text_ascii.h"

namespace platform {
namespace {

constexpr size_t kBufferSize = 8192;
constexpr int kDefaultRawPort = 9100;

// The stream collects the bytes the device sends one by one and hands them on in blocks.
class FdStream : public ByteStream {
 public:
  FdStream(int fd, bool socket) : fd_(fd), socket_(socket) { buffer_.reserve(kBufferSize); }
  ~FdStream() override { close(); }

  bool write(const void* data, size_t count) override {
    if (fd_ < 0) return false;
    const char* p = static_cast<const char*>(data);
    if (buffer_.size() + count > kBufferSize && !flush()) return false;
    if (count >= kBufferSize) return send_all(p, count);
    buffer_.append(p, count);
    return true;
  }

  bool close() override {
    if (fd_ < 0) return ok_;
    bool ok = flush();
    if (socket_) {
      // Half-close and wait briefly for the peer to finish, so that the last bytes are
      // not lost to a reset when the printer closes its side late.
      shutdown(fd_, SHUT_WR);
      pollfd p{fd_, POLLIN, 0};
      char sink[256];
      for (int i = 0; i < 20 && poll(&p, 1, 100) > 0; ++i)
        if (::read(fd_, sink, sizeof sink) <= 0) break;
    }
    if (::close(fd_) != 0 && !socket_) ok = false;
    fd_ = -1;
    ok_ = ok_ && ok;
    return ok_;
  }

 private:
  bool flush() {
    if (buffer_.empty()) return true;
    bool ok = send_all(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }

  bool send_all(const char* p, size_t n) {
    while (n > 0) {
      ssize_t w = socket_ ? ::send(fd_, p, n, MSG_NOSIGNAL) : ::write(fd_, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok_ = false;
        return false;
      }
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  }

  int fd_;
  bool socket_;
  bool ok_ = true;
  std::string buffer_;
};

void say(std::string* error, const std::string& text) {
  if (error) *error = text;
}

int connect_within(const std::string& host, int port, int timeout_ms, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (rc != 0) {
    say(error, "cannot resolve " + host + ": " + gai_strerror(rc));
    return -1;
  }
  int fd = -1;
  std::string why = "cannot connect to " + host + ":" + std::to_string(port);
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    int s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (s < 0) continue;
    int r = connect(s, a->ai_addr, a->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      pollfd p{s, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      if (poll(&p, 1, timeout_ms) == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
        r = 0;
      else if (err)
        errno = err;
      else
        errno = ETIMEDOUT;
    }
    if (r == 0) {
      fcntl(s, F_SETFL, fcntl(s, F_GETFL) & ~O_NONBLOCK);
      fd = s;
    } else {
      why += std::string(": ") + std::strerror(errno);
      ::close(s);
    }
  }
  freeaddrinfo(found);
  if (fd < 0) say(error, why);
  return fd;
}

}  // namespace

bool bytestream_is_socket(const std::string& target) { return ascii_begins_nocase(target, "socket://"); }

bool bytestream_parse_socket(const std::string& target, std::string* host, int* port) {
  if (!bytestream_is_socket(target)) return false;
  std::string rest = target.substr(9);
  // Whatever follows the address (a path or options) is not ours to interpret.
  size_t cut = rest.find_first_of("/?");
  if (cut != std::string::npos) rest = rest.substr(0, cut);
  std::string h, p;
  if (!rest.empty() && rest[0] == '[') {
    size_t close = rest.find(']');
    if (close == std::string::npos) return false;
    h = rest.substr(1, close - 1);
    std::string tail = rest.substr(close + 1);
    if (!tail.empty()) {
      if (tail[0] != ':') return false;
      p = tail.substr(1);
    }
  } else {
    size_t colon = rest.rfind(':');
    if (colon != std::string::npos && rest.find(':') != colon) return false;  // bare IPv6 needs brackets
    h = rest.substr(0, colon);
    if (colon != std::string::npos) p = rest.substr(colon + 1);
  }
  if (h.empty()) return false;
  int n = kDefaultRawPort;
  if (!p.empty()) {
    if (p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
    n = std::stoi(p);
    if (n < 1 || n > 65535) return false;
  }
  *host = h;
  *port = n;
  return true;
}

// Takes the exclusive lock of an open file, waiting for another holder at most wait_ms.
bool lock_within(int fd, int wait_ms) {
  for (int waited = 0;; waited += 5) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK || waited >= wait_ms) return false;
    usleep(5000);
  }
}

std::unique_ptr<ByteStream> bytestream_open(const std::string& target, StreamMode mode, std::string* error,
                                            int timeout_ms, int lock_wait_ms) {
  if (bytestream_is_socket(target)) {
    std::string host;
    int port = 0;
    if (!bytestream_parse_socket(target, &host, &port)) {
      say(error, "not a valid socket address: " + target);
      return nullptr;
    }
    int fd = connect_within(host, port, timeout_ms, error);
    if (fd < 0) return nullptr;
    return std::make_unique<FdStream>(fd, true);
  }
  if (target.empty()) {
    say(error, "no file named");
    return nullptr;
  }
  // Device files (printer ports, terminals) are written as they are: never created,
  // truncated or made our controlling terminal.
  struct stat st {};
  bool device = stat(target.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
  int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
  if (!device) flags |= O_CREAT | (mode == StreamMode::Append ? O_APPEND : 0);
  int fd = ::open(target.c_str(), flags, 0666);
  if (fd < 0) {
    say(error, "cannot open " + target + ": " + std::strerror(errno));
    return nullptr;
  }
  // The whole output of one job goes out before another job's begins.
  if (!lock_within(fd, lock_wait_ms)) {
    ::close(fd);
    say(error, target + " is in use by another job");
    return nullptr;
  }
  // A file written anew is emptied only once the lock is ours.
  if (!device && mode == StreamMode::Overwrite && ftruncate(fd, 0) != 0) {
    say(error, "cannot empty " + target + ": " + std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FdStream>(fd, false);
}

}  // namespace platform
