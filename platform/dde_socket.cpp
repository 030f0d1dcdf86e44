// Conversations over Unix domain sockets in a private folder of the runtime directory.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dde.h"
#include "platform/paths.h"

namespace platform {

// Carries text commands between programs over Unix stream sockets. Client and server both derive
// the socket path from service and topic, so they meet without any registry, and an unusable
// folder yields an empty path that makes connecting and listening fail with -1. A client connects,
// executes commands one at a time, each waiting for its one-byte answer, and then disconnects.
std::string dde_folder() {
  std::string folder = runtime_dir() + "/brindlemarch-dde";
  mkdir(folder.c_str(), 0700);
  // Only a folder of our own that nobody else may enter is trusted: someone else's
  // socket there could receive our commands.
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  // Any group or other bit disqualifies the folder: 0700 & 077 is 0, while 0750 leaves 050.
  if (st.st_uid != getuid() || (st.st_mode & 077) != 0) return {};
  return folder + "/";
}

std::string dde_socket_path(const std::string& service, const std::string& topic) {
  std::string folder = dde_folder();
  if (folder.empty()) return {};
  auto encode = [](const std::string& s) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_') {
        out += char(c);
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
    return out;
  };
  // The '@' is written as %40 inside a name, so it separates unambiguously: "Word" and "My Doc"
  // give "word@my%20doc".
  return folder + encode(service) + "@" + encode(topic);
}

static bool socket_address(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The path needs room for its final zero byte; one that is too long is refused, since a cut path
  // would name another socket.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int dde_connect(const std::string& service, const std::string& topic) {
  sockaddr_un addr;
  if (!socket_address(dde_socket_path(service, topic), addr)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool dde_execute(int connection, const std::string& text, int timeout_ms) {
  if (connection < 0) return false;
  std::string message = text;
  message += '\0';
  size_t done = 0;
  while (done < message.size()) {
    // A stream may accept only part of the message, so the rest is sent from done. MSG_NOSIGNAL
    // turns a vanished server into an error return instead of a SIGPIPE that ends the process.
    ssize_t n = send(connection, message.data() + done, message.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  pollfd p = {connection, POLLIN, 0};
  int r;
  while ((r = poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
  }
  if (r <= 0) return false;
  char answer = 0;
  // A server that closes without answering gives 0 bytes here, which counts as a refusal.
  if (recv(connection, &answer, 1, 0) != 1) return false;
  return answer == 1;
}

void dde_disconnect(int connection) {
  if (connection >= 0) close(connection);
}

int dde_listen(const std::string& service, const std::string& topic) {
  sockaddr_un addr;
  std::string path = dde_socket_path(service, topic);
  if (!socket_address(path, addr)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // bind fails on a path that exists, and closing a socket does not remove its file, so one left
  // by an earlier server has to go first.
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace platform
