// HTTP channels against a real server on 127.0.0.1: site texts, the request as it arrives,
// reading in blocks, statuses, refused connections, handles, proxies and their bypass lists.
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/install_settings.h"
#include "platform/http.h"
#include "tests/support/http_server.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace net;

namespace {

// ctx_ lives from SetUp to TearDown and holds the log and the channels of one test. The proxy
// variables are cleared before it is made, so neither the machine nor an earlier test that set
// no_proxy can change the route.
class HttpChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The machine's proxy must not carry our loopback requests.
    for (const char* v :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
      unsetenv(v);
    ctx_ = std::make_unique<bmtest::ScopedContext>();
  }
  void TearDown() override { ctx_.reset(); }
  std::string log() const { return bmtest::read_file(*ctx_ / "plog.txt"); }

  // A channel opened and connected to site, ready for a request.
  int connected(const std::string& site, int access = kHttpAccessDefault, const std::string& proxy = "",
                const std::string& bypass = "") {
    // Create, open and connect must come in this order. The checks are EXPECT because ASSERT
    // cannot be used in a function that returns a value; after a failure the test goes on with the
    // handle it got.
    int h = vhttp_create(0, "Brindlemarch", access, 0, proxy, bypass);
    EXPECT_GT(h, 0);
    EXPECT_EQ(vhttp_open(h), 0);
    EXPECT_EQ(vhttp_connect(h, site), 0);
    return h;
  }

  std::unique_ptr<bmtest::ScopedContext> ctx_;
};

// Parsing needs no context, so this is a plain TEST. The scheme is read in any case of letters
// while the host keeps its own; a port left out becomes 80, or 443 for https. 70000 & 0xFFFF gives
// 4464.
TEST(HttpSite, HostPortAndSecureFlagFromTheSiteText) {
  struct Case {
    const char* site;
    const char* host;
    int port;
    bool secure;
  };
  const Case cases[] = {
      {"https://print.example.com:8443", "print.example.com", 8443, true},
      {"print.example.com", "print.example.com", 80, false},
      {"http://print.example.com", "print.example.com", 80, false},
      {"https://print.example.com", "print.example.com", 443, true},
      {"HTTPS://Print.Example.com", "Print.Example.com", 443, true},
      {"127.0.0.1:8080", "127.0.0.1", 8080, false},
      // the port is kept to 16 bits
      {"http://host:70000", "host", 70000 & 0xFFFF, false},
      // the last ":" counts
      {"http://a:b:81", "a:b", 81, false},
      {"", "", 80, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    HttpSite s = vhttp_parse_site(c.site);
    EXPECT_EQ(s.host, c.host);
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(s.secure, c.secure);
  }
}

TEST_F(HttpChannelTest, PostArrivesWithItsHeadersAndBodyAndTheAnswerReadsInBlocks) {
  bmtest::HttpServer server;
  std::string answer;
  // Ten lines of 7 bytes and ninety of 8 make 790 bytes, so at 64 bytes a block the loop below
  // needs at least 13 reads.
  for (int i = 0; i < 100; ++i) answer += "line " + std::to_string(i) + "\n";
  server.set_default({200, answer, {}});
  int h = connected(server.site());
  const std::string body = "company=ACME&login=anna&data=QUJD";
  ASSERT_EQ(vhttp_sendrequest(h, "POST", "/Brindlemarch.ashx", body.data(), body.size()), 0);

  std::string got;
  // One byte more than a block's 64, for the closing zero that vhttp_readfile() fits within the
  // size it is given.
  char buffer[65];
  long n;
  while ((n = vhttp_readfile(h, buffer, sizeof buffer, kHttpReadRequest)) > 0) {
    ASSERT_LE(n, 64);
    EXPECT_EQ(buffer[n], 0) << "each block ends with a zero byte";
    EXPECT_EQ(vhttp_lastcount(h), n);
    // The end is not announced with the last data: vhttp_eof() turns 1 only after a read that
    // returned 0, so a reader can go by the count alone.
    EXPECT_EQ(vhttp_eof(h), 0);
    got.append(buffer, size_t(n));
  }
  EXPECT_EQ(n, 0);
  EXPECT_EQ(vhttp_eof(h), 1);
  EXPECT_EQ(got, answer);
  // A finished response keeps reading as ended.
  EXPECT_EQ(vhttp_readfile(h, buffer, sizeof buffer, kHttpReadRequest), 0);
  EXPECT_EQ(vhttp_eof(h), 1);
  vhttp_closerequest(h);
  EXPECT_EQ(vhttp_close(h), 0);
  EXPECT_EQ(vhttp_destroy(h), 0);

  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  const auto& r = reqs[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/Brindlemarch.ashx");
  EXPECT_EQ(r.version, "HTTP/1.1");
  EXPECT_EQ(r.body, body);
  EXPECT_EQ(r.header("Accept"), "*/*");
  EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.header("Connection"), "Keep-Alive");
  EXPECT_EQ(r.header("User-Agent"), "Brindlemarch");
  EXPECT_EQ(r.header("Host"), "127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(r.header("Content-Length"), std::to_string(body.size()));
  EXPECT_EQ(r.header("Cache-Control"), "no-cache");
  // With "Expect: 100-continue" a client may hold back the body until the server gives the
  // go-ahead, which can delay the POST.
  EXPECT_FALSE(r.has_header("Expect"));
  EXPECT_EQ(log(), "") << "a successful exchange writes no log line";
}

// A redirect on the same server is followed; one to another server is refused before anything
// goes there, so that the form body with its login and password stays with the server it was
// meant for.
TEST_F(HttpChannelTest, RedirectsStayOnTheirServer) {
  const std::string body = "login=anna&password=secret";
  struct Case {
    const char* name;
    int status;
    bool same_server;
    int result;
    const char* method_after;  // the method of the followed request ("" none)
    bool body_after;
  } cases[] = {
      {"307 on the same server keeps the POST", 307, true, 0, "POST", true},
      {"308 on the same server keeps the POST", 308, true, 0, "POST", true},
      {"302 on the same server goes on as GET", 302, true, 0, "GET", false},
      {"303 on the same server goes on as GET", 303, true, 0, "GET", false},
      {"307 to another server is refused", 307, false, int(platform::HttpError::kHttpErrRedirectFailed), "", false},
      {"302 to another server is refused", 302, false, int(platform::HttpError::kHttpErrRedirectFailed), "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bmtest::HttpServer server, other;
    other.set_default({200, "other", {}});
    std::string target = (c.same_server ? server.site() : other.site()) + "/next";
    // Queued answers go out in order: the first request gets the redirect, the followed one gets
    // "answer". When the redirect is refused the second stays unused.
    server.queue({c.status, "", {{"Location", target}}});
    server.queue({200, "answer", {}});
    int h = connected(server.site());
    EXPECT_EQ(vhttp_sendrequest(h, "POST", "/Brindlemarch.ashx", body.data(), body.size()), c.result);
    EXPECT_EQ(other.request_count(), 0u) << "nothing reached the other server";
    auto reqs = server.requests();
    if (*c.method_after) {
      // reqs[0] is the first POST, reqs[1] the followed request. After 302 or 303 it is a GET with
      // no body; 307 and 308 repeat both method and body.
      ASSERT_EQ(reqs.size(), 2u);
      EXPECT_EQ(reqs[1].method, c.method_after);
      EXPECT_EQ(reqs[1].target, "/next");
      EXPECT_EQ(reqs[1].body, c.body_after ? body : "");
      char buffer[64];
      EXPECT_EQ(vhttp_readfile(h, buffer, sizeof buffer, kHttpReadRequest), 6);
      EXPECT_EQ(std::string(buffer), "answer");
    } else {
      EXPECT_EQ(reqs.size(), 1u);
      EXPECT_NE(log().find("vhttp_sendrequest SendRequest: redirect to 127.0.0.1:" + std::to_string(other.port()) +
                           " refused"),
                std::string::npos)
          << log();
    }
    vhttp_destroy(h);
  }
}

// An answer larger than the memory part is kept whole; one beyond the size limit ends the
// request with its error and a log line.
TEST_F(HttpChannelTest, LargeAnswersAreKeptAndTheSizeLimitHolds) {
  bmtest::HttpServer server;
  std::string big;
  // Counting numbers fill the answer to at least 3 MiB (3 << 20 = 3145728 bytes), so a lost,
  // doubled or swapped piece shows up in the comparison.
  for (int i = 0; big.size() < (3u << 20); ++i) big += std::to_string(i) + ",";
  server.set_default({200, big, {}});
  int h = connected(server.site());
  ASSERT_EQ(vhttp_sendrequest(h, "POST", "/x", "a=1", 3), 0);
  std::string got;
  std::vector<char> buffer(70000);
  long n;
  while ((n = vhttp_readfile(h, buffer.data(), buffer.size(), kHttpReadRequest)) > 0) got.append(buffer.data(), size_t(n));
  EXPECT_EQ(got, big);
  vhttp_destroy(h);

  // The first request ran without this override. "1M" means 1048576 bytes, which the same 3 MiB
  // answer exceeds; a new channel is made after the change.
  install_setting_override("MaxAnswerBytes", "1M");
  h = connected(server.site());
  EXPECT_EQ(vhttp_sendrequest(h, "POST", "/x", "a=1", 3), int(platform::HttpError::kHttpErrAnswerTooLarge));
  // Two lines are logged: one with the reason and the limit, one with the step and the error
  // number.
  EXPECT_NE(log().find("vhttp_sendrequest SendRequest: answer larger than 1048576 bytes"), std::string::npos) << log();
  EXPECT_NE(log().find("vhttp_sendrequest SendRequest : Error 12184."), std::string::npos) << log();
  vhttp_destroy(h);
}

// The result is 0 for status 200; the other statuses here come back as they are, even 201. The
// server did answer, so this is no failed step and the log stays empty over all four cases.
TEST_F(HttpChannelTest, StatusOtherThan200IsTheResultWithoutALogLine) {
  struct Case {
    int status;
  };
  const Case cases[] = {{404}, {500}, {503}, {201}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    bmtest::HttpServer server;
    server.set_default({c.status, "<html>nope</html>", {}});
    int h = connected(server.site());
    EXPECT_EQ(vhttp_sendrequest(h, "POST", "/x", "a=1", 3), c.status);
    vhttp_destroy(h);
  }
  EXPECT_EQ(log(), "");
}

TEST_F(HttpChannelTest, FailedStepsLogTheirTextAndErrorNumber) {
  struct Case {
    const char* name;
    std::string site;
    int result;
    const char* line;
  };
  // A port with no listener refuses the connection. vhttp_connect() still returns 0 for it, as
  // connected() checks, so the refusal appears only when the request is sent.
  const std::string refused = "http://127.0.0.1:" + std::to_string(bmtest::unused_port());
  const Case cases[] = {
      {"refused", refused, int(platform::HttpError::kHttpErrCannotConnect),
       "vhttp_sendrequest SendRequest : Error 12029."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int h = connected(c.site);
    EXPECT_EQ(vhttp_sendrequest(h, "POST", "/Brindlemarch.ashx", "a=1", 3), c.result);
    EXPECT_EQ(vhttp_lasterror(h), c.result);
    EXPECT_NE(log().find(c.line), std::string::npos) << log();
    vhttp_destroy(h);
  }
}

TEST_F(HttpChannelTest, SecureChannelRefusesAPlainHttpServer) {
  bmtest::HttpServer server;
  server.set_default({200, "plain", {}});
  std::string site = "https://127.0.0.1:" + std::to_string(server.port());
  // Connecting succeeds even so; the failure comes with the request, when the secure handshake
  // meets a server that speaks plain HTTP.
  int h = connected(site);
  int code = vhttp_sendrequest(h, "POST", "/Brindlemarch.ashx", "a=1", 3);
  EXPECT_EQ(code, int(platform::HttpError::kHttpErrSecureFailure));
  EXPECT_NE(log().find("vhttp_sendrequest SendRequest : Error 12175."), std::string::npos) << log();
  vhttp_destroy(h);
}

// A user part, a path, a query, a blank or an empty host in the site is turned down before any
// request is made. connected() cannot be used here, as it expects vhttp_connect() to return 0.
TEST_F(HttpChannelTest, SitesThatAreNoPlainHostAreRefusedAtConnect) {
  const char* sites[] = {"http://evil.example@127.0.0.1", "http://127.0.0.1/path", "http://", "http://a b",
                         "http://host?x=1"};
  for (const char* site : sites) {
    SCOPED_TRACE(site);
    int h = vhttp_create(0, "Brindlemarch", 0, 0, "", "");
    ASSERT_EQ(vhttp_open(h), 0);
    EXPECT_EQ(vhttp_connect(h, site), int(platform::HttpError::kHttpErrInvalidUrl));
    // A request without a connection fails at its first step.
    EXPECT_EQ(vhttp_sendrequest(h, "POST", "/", "", 0), int(platform::HttpError::kHttpErrIncorrectHandleType));
    vhttp_destroy(h);
  }
  std::string l = log();
  EXPECT_NE(l.find("vhttp_connect : Error 12005."), std::string::npos) << l;
  EXPECT_NE(l.find("vhttp_sendrequest OpenRequest : Error 12018."), std::string::npos) << l;
}

// h is a number that once named a channel, 12345 one never given out. Reading gives -1 and
// vhttp_eof() gives 1, so a read loop ends whichever of the two it tests.
TEST_F(HttpChannelTest, HandlesThatNameNoChannel) {
  int h = vhttp_create(0, "Brindlemarch", 0, 0, "", "");
  ASSERT_EQ(vhttp_destroy(h), 0);
  char buffer[8];
  for (int bad : {0, -1, h, 12345}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(vhttp_open(bad), int(HttpCode::kHttpNoChannel));
    EXPECT_EQ(vhttp_connect(bad, "host"), int(HttpCode::kHttpNoChannel));
    EXPECT_EQ(vhttp_sendrequest(bad, "POST", "/", "", 0), int(HttpCode::kHttpNoChannel));
    EXPECT_EQ(vhttp_openURL(bad, "host", "/"), int(HttpCode::kHttpNoChannel));
    EXPECT_EQ(vhttp_readfile(bad, buffer, sizeof buffer), -1);
    EXPECT_EQ(vhttp_eof(bad), 1);
    EXPECT_EQ(vhttp_lasterror(bad), 0);
    EXPECT_EQ(vhttp_lastcount(bad), 0);
    EXPECT_EQ(vhttp_close(bad), int(HttpCode::kHttpNoChannel));
    EXPECT_EQ(vhttp_destroy(bad), int(HttpCode::kHttpNoChannel));
  }
}

// vhttp_closeall() takes in a, opened and already closed, and b, never opened. The count goes to 0
// but numbering goes on with 3, so an old handle does not name the newer channel.
TEST_F(HttpChannelTest, HandlesCountUpAndTheReleaseClosesWhatIsLeft) {
  int a = vhttp_create(0, "Brindlemarch", 0, 0, "", "");
  int b = vhttp_create(0, "Brindlemarch", 0, 0, "", "");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(vhttp_open(a), 0);
  bmtest::HttpServer server;
  EXPECT_EQ(vhttp_connect(a, server.site()), 0);
  EXPECT_EQ(vhttp_count(), 2);
  // Closing twice is harmless; the second close has nothing left to close.
  EXPECT_EQ(vhttp_close(a), 0);
  EXPECT_EQ(vhttp_close(a), 0);
  vhttp_closeall();
  EXPECT_EQ(vhttp_count(), 0);
  int c = vhttp_create(0, "Brindlemarch", 0, 0, "", "");
  EXPECT_EQ(c, 3);
  EXPECT_EQ(vhttp_open(c), 0);
  // The context release frees the open channel (checked under the sanitizers).
}

// Creating accepts the incomplete settings; the missing proxy server is found on opening. A handle
// from vhttp_create() therefore does not prove that its settings work.
TEST_F(HttpChannelTest, NamedProxyWithoutAServerDoesNotOpen) {
  int h = vhttp_create(0, "Brindlemarch", kHttpAccessNamedProxy, 0, "", "");
  EXPECT_EQ(vhttp_open(h), int(HttpCode::kHttpNotOpened));
  EXPECT_NE(log().find("vhttp_open : Error 12009."), std::string::npos) << log();
  vhttp_destroy(h);
}

// Unlike vhttp_sendrequest(), vhttp_openURL() returns 0 for a 404 too and lets its body be read.
// It takes the site itself, so vhttp_connect() is not called.
TEST_F(HttpChannelTest, OpenUrlGetsTheAnswerWhateverItsStatus) {
  struct Case {
    int status;
    const char* body;
  };
  const Case cases[] = {{200, "<?xml version=\"1.0\"?><liveprint/>"}, {404, "missing"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    bmtest::HttpServer server;
    server.set_default({c.status, c.body, {}});
    int h = vhttp_create(0, "Brindlemarch", 0, 0, "", "");
    ASSERT_EQ(vhttp_open(h), 0);
    // \xe5 is one byte, the letter å in Latin-1; as UTF-8 it is the two bytes C3 A5, which gives
    // k%C3%A5. The blank becomes %20.
    ASSERT_EQ(vhttp_openURL(h, server.site(), "/jobs/a b/k\xe5.xml"), 0);
    char buffer[513];
    std::string got;
    for (long n; (n = vhttp_readfile(h, buffer, sizeof buffer)) > 0;) got.append(buffer, size_t(n));
    EXPECT_EQ(got, c.body);
    vhttp_destroy(h);
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "GET");
    // Blanks and letters of other alphabets travel percent-encoded as UTF-8.
    EXPECT_EQ(reqs[0].target, "/jobs/a%20b/k%C3%A5.xml");
    EXPECT_EQ(reqs[0].body, "");
  }
}

TEST_F(HttpChannelTest, OpenUrlOnARefusedPortLogsTheStep) {
  int h = vhttp_create(0, "Brindlemarch", 0, 0, "", "");
  ASSERT_EQ(vhttp_open(h), 0);
  std::string site = "127.0.0.1:" + std::to_string(bmtest::unused_port());
  // vhttp_openURL() contacts the server within the call, so the refusal is its own result and the
  // log names this step.
  EXPECT_EQ(vhttp_openURL(h, site, "/x"), int(platform::HttpError::kHttpErrCannotConnect));
  EXPECT_NE(log().find("vhttp_openURL : Error 12029."), std::string::npos) << log();
  vhttp_destroy(h);
}

TEST_F(HttpChannelTest, ProxySettingsDecideWhichServerIsAsked) {
  bmtest::HttpServer origin;
  bmtest::HttpServer proxy;
  origin.set_default({200, "direct", {}});
  proxy.set_default({200, "via proxy", {}});
  const std::string proxy_host = "127.0.0.1:" + std::to_string(proxy.port());
  struct Case {
    const char* name;
    int access;
    std::string proxy;
    std::string bypass;
    std::string site;
    bool via_proxy;
  };
  const std::string origin_ip = "127.0.0.1:" + std::to_string(origin.port());
  const std::string origin_local = "localhost:" + std::to_string(origin.port());
  const Case cases[] = {
      {"no proxy", kHttpAccessDefault, "", "", origin_ip, false},
      {"named proxy", kHttpAccessNamedProxy, proxy_host, "", origin_ip, true},
      {"proxy with scheme", kHttpAccessNamedProxy, "http://" + proxy_host, "", origin_ip, true},
      {"per-scheme entry", kHttpAccessNamedProxy, "https=10.255.255.1:1;http=" + proxy_host, "", origin_ip, true},
      {"no entry for the scheme", kHttpAccessNamedProxy, "https=" + proxy_host, "", origin_ip, false},
      {"bypassed address", kHttpAccessNamedProxy, proxy_host, "example.com;127.0.0.1", origin_ip, false},
      {"bypass wildcard", kHttpAccessNamedProxy, proxy_host, "127.0.*", origin_ip, false},
      {"bypass of another host", kHttpAccessNamedProxy, proxy_host, "*.example.com", origin_ip, true},
      {"<local> for a host without a dot", kHttpAccessNamedProxy, proxy_host, "<local>", origin_local, false},
      {"<local> leaves dotted hosts", kHttpAccessNamedProxy, proxy_host, "<local>", origin_ip, true},
  };
  // The environment's exceptions do not apply to a named proxy.
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  // Both servers live through all the cases and their counts add up, so the test keeps its own
  // totals. A request that went to the wrong server would leave one of them short.
  size_t proxied = 0, direct = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int h = connected("http://" + c.site, c.access, c.proxy, c.bypass);
    ASSERT_EQ(vhttp_sendrequest(h, "POST", "/Brindlemarch.ashx", "a=1", 3), 0);
    char buffer[64];
    long n = vhttp_readfile(h, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, size_t(n)), c.via_proxy ? "via proxy" : "direct");
    vhttp_destroy(h);
    if (c.via_proxy) {
      ++proxied;
      ASSERT_EQ(proxy.request_count(), proxied);
      // A proxy is asked with the full address of the handler.
      EXPECT_EQ(proxy.requests().back().target, "http://" + c.site + "/Brindlemarch.ashx");
      EXPECT_EQ(proxy.requests().back().body, "a=1");
    } else {
      ++direct;
      ASSERT_EQ(origin.request_count(), direct);
      EXPECT_EQ(origin.requests().back().target, "/Brindlemarch.ashx");
    }
  }
}

// 300 characters are cut to 255 without an error, while the short bypass text stays whole. Setting
// an empty proxy clears the kept one.
TEST_F(HttpChannelTest, ProxySettingsAreKeptCut) {
  vhttp_set_proxy(std::string(300, 'p'), "bypass");
  EXPECT_EQ(vhttp_proxy().size(), 255u);
  EXPECT_EQ(vhttp_proxy_bypass(), "bypass");
  vhttp_set_proxy("", "");
  EXPECT_EQ(vhttp_proxy(), "");
}

}  // namespace
