// Secure channels check the server's certificate: a TLS server on 127.0.0.1 with a certificate
// no authority signed is refused, and the reason is logged.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "net/http_client.h"
#include "platform/http.h"
#include "tests/support/http_server.h"
#include "tests/support/test_support.h"

extern char** environ;

namespace {

bool accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// "openssl s_server" on 127.0.0.1 with a fresh self-signed certificate, ended with the test.
class TlsServer {
 public:
  explicit TlsServer(const bmtest::TempDir& dir) : port_(bmtest::unused_port()) {
    std::string key = dir / "key.pem", cert = dir / "cert.pem";
    bmtest::RunResult made =
        bmtest::run("/bin/sh", {"-c", "exec openssl \"$@\"", "sh", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1"});
    if (made.exit_code != 0) return;
    std::string accept = "127.0.0.1:" + std::to_string(port_);
    std::vector<std::string> args = {"openssl", "s_server", "-quiet", "-accept", accept,
                                     "-cert",   cert,       "-key",   key,       "-www"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "openssl", &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    for (int i = 0; pid_ > 0 && i < 200 && !accepts(port_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ~TlsServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool running() const { return pid_ > 0 && accepts(port_); }
  std::string site() const { return "https://127.0.0.1:" + std::to_string(port_); }

 private:
  int port_;
  pid_t pid_ = -1;
};

TEST(HttpTls, CertificateNoAuthoritySignedIsRefusedWithItsReason) {
  BM_REQUIRE_TOOL("openssl");
  for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    unsetenv(v);
  bmtest::TempDir dir;
  TlsServer server(dir);
  ASSERT_TRUE(server.running());
  bmtest::ScopedContext ctx;

  // A GET reports the reason of the refusal.
  int h = vhttp_create(0, "Brindlemarch", 0, 0, "", "");
  ASSERT_EQ(vhttp_open(h), 0);
  EXPECT_EQ(vhttp_openURL(h, server.site(), "/"), platform::kHttpErrSecureFailure);
  vhttp_destroy(h);
  // A POST on a channel connected to an "https://" site goes over TLS and is refused too.
  h = vhttp_create(0, "Brindlemarch", 0, 0, "", "");
  ASSERT_EQ(vhttp_open(h), 0);
  ASSERT_EQ(vhttp_connect(h, server.site()), 0);
  EXPECT_EQ(vhttp_sendrequest(h, "POST", "/Brindlemarch.ashx", "a=1", 3), platform::kHttpErrSecureFailure);
  vhttp_destroy(h);

  std::string log = bmtest::read_file(ctx / "plog.txt");
  EXPECT_NE(log.find("The function is unfamiliar with the Certificate Authority that generated the server's "
                     "certificate. : Error 8."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("vhttp_openURL : Error 12175."), std::string::npos) << log;
  EXPECT_NE(log.find("vhttp_sendrequest SendRequest : Error 12175."), std::string::npos) << log;
}

}  // namespace
