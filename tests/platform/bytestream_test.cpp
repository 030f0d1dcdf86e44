// Byte-stream ports: files appended or overwritten, raw TCP to a listener, bad targets.
#include "platform/bytestream.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "tests/support/test_support.h"

namespace {

TEST(ByteStreamSocket, TargetsParse) {
  struct Case {
    const char* target;
    bool ok;
    const char* host;
    int port;
  };
  // The scheme matches in either case, but the host keeps its spelling. A left-out port becomes
  // 9100 and a path after the port is dropped. An IPv6 host needs brackets, which are removed from
  // the result; without them its colons cannot be told from the port's. Port 0, 65536 and "91a"
  // are refused as a whole, not cut to something usable.
  const Case cases[] = {
      {"socket://10.1.2.3:9101", true, "10.1.2.3", 9101},
      {"socket://printer", true, "printer", 9100},
      {"SOCKET://Printer.local:6101", true, "Printer.local", 6101},
      {"socket://[::1]:9102", true, "::1", 9102},
      {"socket://[::1]", true, "::1", 9100},
      {"socket://host:9100/queue?x=1", true, "host", 9100},
      {"socket://", false, "", 0},
      {"socket://:9100", false, "", 0},
      {"socket://host:0", false, "", 0},
      {"socket://host:65536", false, "", 0},
      {"socket://host:91a", false, "", 0},
      {"socket://::1:9100", false, "", 0},
      {"file:///tmp/x", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::string host;
    int port = 0;
    EXPECT_EQ(platform::bytestream_parse_socket(c.target, &host, &port), c.ok);
    // Host and port are compared only after success, so nothing is promised about them when the
    // parse fails.
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
}

TEST(ByteStreamFile, AppendAndOverwrite) {
  bmtest::TempDir dir;
  const std::string path = dir / "out.prn";
  struct Case {
    platform::StreamMode mode;
    const char* bytes;
    const char* expect;
  };
  // The rows build on each other through the same file and must keep their order. The third shows
  // that overwriting cuts the file: 13 bytes become 5.
  const Case cases[] = {
      {platform::StreamMode::Overwrite, "first\n", "first\n"},
      {platform::StreamMode::Append, "second\n", "first\nsecond\n"},
      {platform::StreamMode::Overwrite, "third", "third"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string error;
    auto s = platform::bytestream_open(path, c.mode, &error);
    ASSERT_TRUE(s) << error;
    for (const char* p = c.bytes; *p; ++p) ASSERT_TRUE(s->put(*p));
    // Close comes before the file is read, since bytes from put may still wait in the stream's
    // buffer.
    ASSERT_TRUE(s->close());
    EXPECT_EQ(bmtest::read_file(path), c.expect);
  }
  // Large writes pass the buffer by.
  std::string big(100000, 'x');
  auto s = platform::bytestream_open(path, platform::StreamMode::Append);
  ASSERT_TRUE(s);
  // This single byte may still be buffered when the large write arrives. It has to reach the file
  // first, or the order "thirda" then the x's would break.
  ASSERT_TRUE(s->puts("a"));
  ASSERT_TRUE(s->puts(big));
  s.reset();  // closing on destruction keeps the bytes
  EXPECT_EQ(bmtest::read_file(path), "thirda" + big);
}

TEST(ByteStreamFile, FailuresSayWhy) {
  std::string error;
  EXPECT_FALSE(platform::bytestream_open("/nonexistent-dir/x.prn", platform::StreamMode::Append, &error));
  EXPECT_NE(error.find("/nonexistent-dir/x.prn"), std::string::npos);
  // An empty target fails too, and so does a socket target with a bad port, which is not taken for
  // a file name.
  EXPECT_FALSE(platform::bytestream_open("", platform::StreamMode::Append, &error));
  EXPECT_FALSE(platform::bytestream_open("socket://bad:port", platform::StreamMode::Append, &error));
}

TEST(ByteStreamDevice, DeviceFileIsWrittenNotReplaced) {
  auto s = platform::bytestream_open("/dev/null", platform::StreamMode::Overwrite);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->puts("label"));
  EXPECT_TRUE(s->close());
}

// A listener on 127.0.0.1 that takes one connection and keeps what arrives until it closes.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address was zeroed, so the port asked for is 0 and the system picks a free one.
    // getsockname then reads back which it was.
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Listening starts before the constructor returns, so a client can connect at once even if the
    // thread has not reached accept yet.
    listen(fd_, 1);
    thread_ = std::thread([this] {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      char buf[65536];
      ssize_t n;
      while ((n = read(c, buf, sizeof buf)) > 0) got_.append(buf, static_cast<size_t>(n));
      close(c);
    });
  }
  ~Listener() {
    // If nobody connected, the thread still sits in accept, and shutdown wakes it. The descriptor
    // is closed only after the join, so the thread never uses a closed one.
    shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  int port() const { return port_; }
  std::string wait() {
    // The thread ends when the peer closes, so a caller must close its stream first or this
    // blocks. After the join got_ has no other user and can be read without a lock. It may be
    // called once, as a second join would throw.
    thread_.join();
    return got_;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string got_;
};

TEST(ByteStreamSocket, ListenerReceivesTheJob) {
  Listener l;
  std::string job = "^XA^FO50,50^ADN,36,20^FDBrindlemarch^FS^XZ\n";
  // All 256 byte values, zero and line ends included, must arrive unchanged.
  for (int i = 0; i < 256; ++i) job += static_cast<char>(i);
  job += std::string(20000, 'z');
  std::string error;
  auto s =
      platform::bytestream_open("socket://127.0.0.1:" + std::to_string(l.port()), platform::StreamMode::Append, &error);
  ASSERT_TRUE(s) << error;
  for (char c : job) ASSERT_TRUE(s->put(c));
  ASSERT_TRUE(s->close());
  // Comparing inside EXPECT_TRUE keeps a failure from printing the whole job of over 20000 bytes.
  EXPECT_TRUE(l.wait() == job);
}

TEST(ByteStreamSocket, NobodyListeningFails) {
  int port;
  {
    // Nothing connects to this listener, so leaving the block goes through the destructor's
    // shutdown path.
    Listener l;  // a port that was free a moment ago and is closed again
    port = l.port();
  }
  std::string error;
  EXPECT_FALSE(platform::bytestream_open("socket://127.0.0.1:" + std::to_string(port), platform::StreamMode::Append,
                                         &error, 1000));
  EXPECT_NE(error.find("127.0.0.1"), std::string::npos) << error;
}

}  // namespace
