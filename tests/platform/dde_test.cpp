// Command conversations over local sockets in the private folder.
#include "platform/dde.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "tests/platform/registry_env.h"

namespace {
// Accepts one connection and answers every command: 1 unless the text is "refuse"; "slow"
// is never answered.
std::vector<std::string> serve_one(int listener) {
  std::vector<std::string> got;
  int c = accept(listener, nullptr, nullptr);
  if (c < 0) return got;
  std::string text;
  char ch;
  // A command ends with a zero byte, so it is gathered byte by byte until one comes. The loop ends
  // when the client disconnects, and text without its closing zero is dropped.
  while (recv(c, &ch, 1, 0) == 1) {
    if (ch != 0) {
      text += ch;
      continue;
    }
    got.push_back(text);
    if (text != "slow") {
      char answer = text == "refuse" ? 0 : 1;
      // MSG_NOSIGNAL matters if the client has already gone: the send then fails instead of ending
      // the test with SIGPIPE.
      send(c, &answer, 1, MSG_NOSIGNAL);
    }
    text.clear();
  }
  close(c);
  return got;
}
}  // namespace

TEST(Dde, FolderIsPrivateAndNamesAreSafe) {
  bmtest::PrivateXdg home;
  std::string folder = platform::dde_folder();
  ASSERT_EQ(folder, home / "run/brindlemarch-dde/");
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(platform::dde_socket_path("AcroView", "Control"), folder + "acroview@control");
  // Names are lower-cased, and a slash or space is escaped, so even "../x" stays a single file
  // name inside the folder.
  EXPECT_EQ(platform::dde_socket_path("../x", "a/b c"), folder + "..%2fx@a%2fb%20c");

  // A folder others may enter is not trusted.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(platform::dde_folder(), "");
  EXPECT_EQ(platform::dde_connect("AcroView", "Control"), -1);
}

TEST(Dde, ConnectExecuteAgainstServer) {
  bmtest::PrivateXdg home;
  EXPECT_EQ(platform::dde_connect("Viewer", "System"), -1);  // nobody listens

  int listener = platform::dde_listen("Viewer", "System");
  ASSERT_GE(listener, 0);
  std::vector<std::string> got;
  // dde_execute waits for its answer, so the server side needs a thread of its own.
  std::thread server([&] { got = serve_one(listener); });
  // The other spelling finds the same socket because the path is built from lower-cased names.
  int c = platform::dde_connect("VIEWER", "system");
  ASSERT_GE(c, 0);
  EXPECT_TRUE(platform::dde_execute(c, "[FilePrint(\"/tmp/a b.pdf\")]", 2000));
  EXPECT_FALSE(platform::dde_execute(c, "refuse", 2000));
  EXPECT_FALSE(platform::dde_execute(c, "slow", 200));  // no answer within the time
  // The disconnect must come before the join, since serve_one returns only once its client is
  // gone.
  platform::dde_disconnect(c);
  server.join();
  close(listener);
  EXPECT_EQ(got, (std::vector<std::string>{"[FilePrint(\"/tmp/a b.pdf\")]", "refuse", "slow"}));
  EXPECT_FALSE(platform::dde_execute(-1, "x", 100));
}
