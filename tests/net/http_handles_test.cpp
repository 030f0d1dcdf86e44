// The handles of a channel belong to it: a client of the test's own in the curl module's place
// sees each closed once, the request first and the session last, whenever the channel goes.
#include <gtest/gtest.h>

#include <string>

#include "app/context.h"
#include "net/http_client.h"
#include "platform/http_backend.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace net;

namespace {

// The objects of the HTTP layer are opaque outside the module: this client hands out the
// addresses of its own bytes for them.
class NoteClient : public platform::HttpClient {
 public:
  // Holds the calls in the order they come, each ended by a semicolon, so one string comparison
  // checks which handles were opened or closed, how often and in what order.
  std::string events;

  // Opening cannot fail here: the error is set to 0 and the handle is never null, and the same
  // holds for connect and request_open.
  platform::HttpSession* session_open(const std::string&, int, const std::string&, const std::string&,
                                      int* error) override {
    *error = 0;
    events += "session;";
    // Each kind of handle is the address of its own element of objects_. The pointers are only
    // compared, never read through.
    return reinterpret_cast<platform::HttpSession*>(&objects_[0]);
  }
  void session_close(platform::HttpSession* s) override {
    // A pointer other than the one session_open handed out is noted as "close ?;", which no
    // expected string contains. A second close would add a second entry, so both mistakes fail the
    // comparison.
    events += s == reinterpret_cast<platform::HttpSession*>(&objects_[0]) ? "close session;" : "close ?;";
  }
  platform::HttpConnection* connect(platform::HttpSession*, const std::string& host, int, int* error) override {
    *error = 0;
    events += "connect " + host + ";";
    return reinterpret_cast<platform::HttpConnection*>(&objects_[1]);
  }
  void connection_close(platform::HttpConnection* c) override {
    events += c == reinterpret_cast<platform::HttpConnection*>(&objects_[1]) ? "close connection;" : "close ?;";
  }
  platform::HttpRequest* request_open(platform::HttpConnection*, const std::string& verb, const std::string&, bool,
                                      bool, int* error) override {
    *error = 0;
    events += "request " + verb + ";";
    return reinterpret_cast<platform::HttpRequest*>(&objects_[2]);
  }
  void request_close(platform::HttpRequest* r) override {
    events += r == reinterpret_cast<platform::HttpRequest*>(&objects_[2]) ? "close request;" : "close ?;";
  }
  bool add_header(platform::HttpRequest*, const std::string&) override { return true; }
  void set_limits(platform::HttpRequest*, const platform::HttpLimits&) override {}
  // Together with status 200 and nothing available to read, this lets a request succeed with an
  // empty answer, so the tests see only the life of the handles.
  int send(platform::HttpRequest*, const char*, size_t) override { return 0; }
  std::string failure_detail(const platform::HttpRequest*) override { return {}; }
  int status(const platform::HttpRequest*) override { return 200; }
  uint32_t secure_failure(const platform::HttpRequest*) override { return 0; }
  size_t available(const platform::HttpRequest*) override { return 0; }
  long read(platform::HttpRequest*, char*, size_t) override { return 0; }

 private:
  char objects_[3] = {};
};

TEST(HttpHandles, EachIsClosedOnceInOrderWhenTheChannelGoes) {
  bmtest::ScopedContext ctx;
  NoteClient client;
  platform::BackendStandIn<platform::HttpClient> stand_in(&client);
  struct Case {
    const char* label;
    // A plain function pointer is enough because the lambdas below capture nothing; the channel
    // comes in as the argument.
    void (*end)(int handle);
    const char* closes;
  };
  const Case cases[] = {
      {"vhttp_destroy", [](int h) { EXPECT_EQ(vhttp_destroy(h), 0); }, "close request;close connection;close session;"},
      {"vhttp_closerequest, then vhttp_close",
       [](int h) {
         // Closes the request alone; vhttp_close then has to close the connection and the session
         // without touching the request again.
         vhttp_closerequest(h);
         EXPECT_EQ(vhttp_close(h), 0);
         EXPECT_EQ(vhttp_destroy(h), 0);  // nothing left to close
       },
       "close request;close connection;close session;"},
      {"vhttp_closeall", [](int) { vhttp_closeall(); }, "close request;close connection;close session;"},
      // last: the channels go with the context
      {"the context's release", [](int) { app_release(); }, "close request;close connection;close session;"},
  };
  // Each round makes its own channel, since the one before is gone. The round that releases the
  // context has to stay last, because the others need the context.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    client.events.clear();
    int h = vhttp_create(0, "Brindlemarch", kHttpAccessDefault, 0, "", "");
    ASSERT_GT(h, 0);
    ASSERT_EQ(vhttp_open(h), 0);
    ASSERT_EQ(vhttp_connect(h, "print.example.com"), 0);
    ASSERT_EQ(vhttp_sendrequest(h, "POST", "/x", "a=1", 3), 0);
    EXPECT_EQ(client.events, "session;connect print.example.com;request POST;");
    // Drops the opening calls, so that the next comparison sees only what c.end causes.
    client.events.clear();
    c.end(h);
    EXPECT_EQ(client.events, c.closes);
    EXPECT_EQ(vhttp_count(), 0);
  }
}

TEST(HttpHandles, ANewRequestOrSiteClosesTheOldOnesFirst) {
  bmtest::ScopedContext ctx;
  NoteClient client;
  platform::BackendStandIn<platform::HttpClient> stand_in(&client);
  int h = vhttp_create(0, "Brindlemarch", kHttpAccessDefault, 0, "", "");
  ASSERT_EQ(vhttp_open(h), 0);
  ASSERT_EQ(vhttp_connect(h, "a.example.com"), 0);
  ASSERT_EQ(vhttp_sendrequest(h, "POST", "/x", nullptr, 0), 0);
  client.events.clear();
  ASSERT_EQ(vhttp_sendrequest(h, "POST", "/y", nullptr, 0), 0);
  // Neither a close nor a connect of the connection appears: a second request to the same site
  // reuses it.
  EXPECT_EQ(client.events, "close request;request POST;");
  client.events.clear();
  ASSERT_EQ(vhttp_openURL(h, "b.example.com", "/z"), 0);
  // A new site replaces the request and the connection, the request first because it was opened on
  // that connection. The session stays, so no "session;" is noted.
  EXPECT_EQ(client.events, "close request;close connection;connect b.example.com;request GET;");
  client.events.clear();
  EXPECT_EQ(vhttp_destroy(h), 0);
  // The session closed here is still the one from vhttp_open, and the handles replaced above are
  // not closed again.
  EXPECT_EQ(client.events, "close request;close connection;close session;");
}

}  // namespace
