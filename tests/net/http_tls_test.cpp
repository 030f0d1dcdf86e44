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

using namespace net;

// Runs real "openssl s_server" processes on the loopback address and sends requests to them
// through the vhttp calls. One helper makes keys and certificates with the openssl tool, another
// starts a server with them and waits until it accepts connections, and the tests then compare the
// result of the call and the text of plog.txt. Certificates have to exist before the server that
// uses them starts, and the temporary folder that holds them has to outlive both. The proxy
// variables of the process are cleared first, so that requests go straight to the local server.
extern char** environ;

namespace {

// Tells whether something listens on the loopback port by making one TCP connection and closing it
// at once; no TLS handshake takes place.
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

bool openssl(const std::vector<std::string>& args) {
  // The word "sh" fills $0 of the shell, so the arguments after it become "$@" and reach openssl
  // unsplit, even when a path contains spaces. With exec, the exit code is that of openssl itself.
  std::vector<std::string> all = {"-c", "exec openssl \"$@\"", "sh"};
  all.insert(all.end(), args.begin(), args.end());
  return bmtest::run("/bin/sh", all).exit_code == 0;
}

// A certificate authority of a site, and a server certificate it signs for a name.
struct SiteCa {
  explicit SiteCa(const bmtest::TempDir& dir) : dir_(dir) {
    // -nodes leaves the key without a passphrase, so no command waits for input. The result is
    // kept in made because a constructor cannot return it; tests check it before they call sign.
    made = openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    dir / "ca.key", "-out", ca, "-days", "2", "-subj", "/CN=Site CA"});
  }
  // Writes name.pem and name.key, a certificate for subject_alt_name ("IP:127.0.0.1").
  bool sign(const std::string& name, const std::string& subject_alt_name) const {
    // The name goes into an extension file because "x509 -req" takes the extensions of the new
    // certificate from -extfile.
    bmtest::write_file(dir_ / (name + ".ext"), "subjectAltName=" + subject_alt_name + "\n");
    // Two steps: a key with a signing request, then the certificate signed with the authority's
    // key. The && skips the second when the first fails.
    return openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    dir_ / (name + ".key"), "-out", dir_ / (name + ".csr"), "-subj", "/CN=" + name}) &&
           openssl({"x509", "-req", "-in", dir_ / (name + ".csr"), "-CA", ca, "-CAkey", dir_ / "ca.key",
                    "-CAcreateserial", "-out", dir_ / (name + ".pem"), "-days", "2", "-extfile",
                    dir_ / (name + ".ext")});
  }
  // Only a reference is kept, so the folder must outlive this object.
  const bmtest::TempDir& dir_;
  // Built from dir_, which must stay declared above it: members are initialised in the order of
  // their declaration.
  std::string ca = dir_ / "ca.pem";
  bool made = false;
};

// "openssl s_server" on 127.0.0.1 with a certificate (by default a fresh self-signed one),
// ended with the test.
class TlsServer {
 public:
  explicit TlsServer(const bmtest::TempDir& dir) : TlsServer(dir / "cert.pem", dir / "key.pem", true) {}
  // When the certificate cannot be made the constructor returns early with pid_ still -1, so
  // running() is false and the destructor has nothing to stop.
  TlsServer(const std::string& cert, const std::string& key, bool self_signed = false) : port_(bmtest::unused_port()) {
    if (self_signed && !openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                                 "2", "-subj", "/CN=127.0.0.1"}))
      return;
    std::string accept = "127.0.0.1:" + std::to_string(port_);
    // With -www the server answers a GET with a page of its own, so a client that accepts the
    // certificate gets a complete reply.
    std::vector<std::string> args = {"openssl", "s_server", "-quiet", "-accept", accept,
                                     "-cert",   cert,       "-key",   key,       "-www"};
    // The pointers lead into the strings of args, which must not change before the spawn. The null
    // pointer added at the end marks where the list stops.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Standard input, output and error of the child go to /dev/null, so it neither waits for the
    // terminal nor mixes its output with that of the tests.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "openssl", &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    // The spawn returns before the child listens, so the port is polled for a limited time. A
    // timeout is not reported here; running() shows it.
    if (pid_ > 0) bmtest::wait_until([&] { return accepts(port_); }, 4000, 20);
  }
  // Waiting after the signal reaps the child, so none is left behind as a zombie and the process
  // has ended before the test goes on.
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

void unset_proxies() {
  for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    unsetenv(v);
}

TEST(HttpTls, CertificateNoAuthoritySignedIsRefusedWithItsReason) {
  BM_REQUIRE_TOOL("openssl");
  unset_proxies();
  bmtest::TempDir dir;
  // Declared after dir, so the server is stopped before the folder with its certificate and key is
  // destroyed.
  TlsServer server(dir);
  ASSERT_TRUE(server.running());
  bmtest::ScopedContext ctx;

  // A GET reports the reason of the refusal.
  int h = vhttp_create(0, "Brindlemarch", 0, 0, "", "");
  ASSERT_EQ(vhttp_open(h), 0);
  EXPECT_EQ(vhttp_openURL(h, server.site(), "/"), int(platform::HttpError::kHttpErrSecureFailure));
  vhttp_destroy(h);
  // A POST on a channel connected to an "https://" site goes over TLS and is refused too.
  h = vhttp_create(0, "Brindlemarch", 0, 0, "", "");
  ASSERT_EQ(vhttp_open(h), 0);
  ASSERT_EQ(vhttp_connect(h, server.site()), 0);
  EXPECT_EQ(vhttp_sendrequest(h, "POST", "/Brindlemarch.ashx", "a=1", 3),
            int(platform::HttpError::kHttpErrSecureFailure));
  vhttp_destroy(h);

  // Both refusals above write to this one log, so it is read once after them; the last two checks
  // tell the calls apart by their names.
  std::string log = bmtest::read_file(ctx / "plog.txt");
  EXPECT_NE(log.find("The function is unfamiliar with the Certificate Authority that generated the server's "
                     "certificate. : Error 8."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("vhttp_openURL : Error 12175."), std::string::npos) << log;
  EXPECT_NE(log.find("vhttp_sendrequest SendRequest : Error 12175."), std::string::npos) << log;
}

// The installation setting CABundle adds a site's authorities to the system's: a server they
// signed is reached, while the certificate and host-name checks stay on.
TEST(HttpTls, TheSitesCertificateAuthoritiesFromTheInstallationSettings) {
  BM_REQUIRE_TOOL("openssl");
  unset_proxies();
  bmtest::TempDir dir;
  SiteCa site(dir);
  ASSERT_TRUE(site.made);
  ASSERT_TRUE(site.sign("local", "IP:127.0.0.1"));
  // Signed by the same authority but for another name, so with the authority accepted only the
  // host-name check can refuse it.
  ASSERT_TRUE(site.sign("other", "DNS:other.example"));
  bmtest::make_dirs(dir / "cas");
  bmtest::write_file(dir / "cas/site.crt", bmtest::read_file(site.ca));
  // A file that is no certificate lies in the folder, to show that it does not spoil the
  // certificates beside it.
  bmtest::write_file(dir / "cas/README", "the site's authorities\n");
  TlsServer local(dir / "local.pem", dir / "local.key"), other(dir / "other.pem", dir / "other.key");
  ASSERT_TRUE(local.running());
  ASSERT_TRUE(other.running());

  // An empty logged means that the log must stay empty, not merely that nothing particular is
  // looked for in it.
  struct Case {
    const char* label;
    std::string setting;  // the line of brindlemarch.conf, empty for none
    const TlsServer* server;
    int result;
    std::string logged;
  } cases[] = {
      {"without the setting the site's authority is unknown", "", &local,
       int(platform::HttpError::kHttpErrSecureFailure), "unfamiliar with the Certificate Authority"},
      {"a commented setting is no setting", "#CABundle=" + site.ca, &local,
       int(platform::HttpError::kHttpErrSecureFailure), "unfamiliar with the Certificate Authority"},
      {"a bundle file", "CABundle=" + site.ca, &local, 0, ""},
      {"a folder of certificates, with a note beside them", "CABundle= " + (dir / "cas") + " ", &local, 0, ""},
      {"the host name is still checked", "CABundle=" + site.ca, &other, int(platform::HttpError::kHttpErrSecureFailure),
       "SSL certificate common name (host name field) is incorrect"},
      {"a bundle that cannot be read", "CABundle=" + (dir / "missing.pem"), &local,
       int(platform::HttpError::kHttpErrSecureFailure),
       "CABundle: the certificate authorities in " + (dir / "missing.pem") + " cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bmtest::ScopedContext ctx;
    // The setting stands after a comment and another setting, so it has to be found by its name
    // and not by its place. A fresh context in each round keeps the log and the settings of the
    // cases apart.
    bmtest::write_file(ctx / "brindlemarch.conf", "# settings\nDefaultLogin=x\n" + c.setting + "\n");
    int h = vhttp_create(0, "Brindlemarch", 0, 0, "", "");
    ASSERT_EQ(vhttp_open(h), 0);
    EXPECT_EQ(vhttp_openURL(h, c.server->site(), "/"), c.result);
    vhttp_destroy(h);
    // A case that succeeds may leave no log file at all; that counts as an empty log.
    std::string log = bmtest::file_exists(ctx / "plog.txt") ? bmtest::read_file(ctx / "plog.txt") : "";
    if (c.logged.empty())
      EXPECT_EQ(log, "");
    else
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
  // The bundle is set by a free function, outside any context or channel, so the test sets it once
  // more instead of leaving the last case's path behind.
  platform::http_set_ca_bundle("");
}

}  // namespace
