// ExtCall, the print-to and open-once calls, command conversations and their codes.
#include "job/external_programs.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "app/logical_dirs.h"
#include "platform/dde.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "tests/platform/registry_env.h"
#include "tests/support/test_support.h"

using namespace job;

using platform::RegRoot;

namespace {
// A program that writes each call's arguments as one line "[a][b]..." to calls.txt beside
// it, and stays alive for a while when asked (so the open-once call sees it running).
std::string make_recorder(const bmtest::PrivateXdg& home, const char* name = "rec") {
  std::string p = home / name;
  // The newline is written after the arguments, so counting newlines counts finished records. The
  // linger loop comes last, so a call can be read while its process is still running.
  bmtest::write_file(
      p,
      "#!/bin/sh\nd=$(dirname \"$0\")\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> \"$d/calls.txt\"\n"
      "echo >> \"$d/calls.txt\"\nwhile [ -f \"$d/linger\" ]; do sleep 0.05; done\nexit 0\n");
  chmod(p.c_str(), 0755);
  return p;
}

std::string wait_calls(const bmtest::PrivateXdg& home, size_t lines) {
  std::string text;
  bmtest::wait_until(
      [&] {
        text = bmtest::read_file(home / "calls.txt");
        return size_t(std::count(text.begin(), text.end(), '\n')) >= lines;
      },
      3000);
  return text;
}

// Sets the key's default value, the one with the empty name. A failed ASSERT here leaves only this
// helper; the test itself goes on.
void set(const std::string& key, const std::string& value) {
  ASSERT_TRUE(platform::reg_set(RegRoot::ClassesRoot, key, "", value));
}

class External : public ::testing::Test {
 protected:
  // Must stay declared before recorder, whose initialiser writes the script into this folder.
  bmtest::PrivateXdg home;
  bmtest::ScopedContext ctx;
  std::string recorder = make_recorder(home);
  std::string log() { return bmtest::read_file(ctx / "plog.txt"); }
};
}  // namespace

// The registered command is found in two steps, from extension to class and from class to verb. An
// empty verb and the unregistered "-x" both end up at the open command. %1 to %4 stand for
// document, device, driver and port.
TEST_F(External, ExtCallCodesAndVerbs) {
  set(".xyz", "xyzfile");
  set("xyzfile\\shell\\open\\command", "\"" + recorder + "\" open \"%1\" \"%2\"");
  set("xyzfile\\shell\\print\\command", "\"" + recorder + "\" print \"%1\" \"%2\" \"%3\" \"%4\"");
  std::string doc = ctx / "my doc.xyz";
  bmtest::write_file(doc, "x");
  std::string long_ext = ctx / ("a." + std::string(19, 'e'));  // 20 characters with the dot
  bmtest::write_file(long_ext, "x");
  struct Case {
    std::string doc, verb;
    int code;
    const char* log;
    const char* call;
  } cases[] = {
      {long_ext, "open", kExtBadName, "Extcall: Bad filename: ", nullptr},
      {ctx / "missing.xyz", "open", kExtNoAccess, "Extcall: No access to: ", nullptr},
      {doc, "-x", kExtStarted, "ExtCall: ", "[open][DOC][Dev One]"},
      {doc, "", kExtStarted, "ExtCall: ", "[open][DOC][Dev One]"},
      {doc, "print", kExtStarted, "ExtCall: ", "[print][DOC][Dev One][drv][/dev/x]"},
  };
  // Counts only the rows that start a program. calls.txt grows from row to row, so the n-th start
  // has to wait for n lines.
  size_t calls = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb + " " + c.doc);
    EXPECT_EQ(ExtCall(c.doc, c.verb, "Dev One", "drv", "/dev/x"), c.code);
    // A started call logs the quoted program from its command, a refused one logs the document
    // path.
    EXPECT_NE(log().find(std::string(c.log) + (c.call ? "\"" + recorder + "\"" : c.doc)), std::string::npos) << log();
    if (!c.call) continue;
    std::string text = wait_calls(home, ++calls);
    // The document's path is known only at run time, so the table holds DOC in its place.
    std::string want = c.call;
    want.replace(want.find("DOC"), 3, doc);
    EXPECT_NE(text.find(want + "\n"), std::string::npos) << text;
  }
  // A 19-character extension is fine.
  std::string ok_ext = ctx / ("b." + std::string(18, 'e'));
  bmtest::write_file(ok_ext, "x");
  // Nothing is registered for this extension, yet open still reports a start.
  EXPECT_EQ(ExtCall(ok_ext, "open", "", "", ""), kExtStarted);
}

// Without a command of its own, a print-to verb borrows the open command: the %1 argument, quoted
// or not, becomes /t, and the four quoted placeholders are added at the end. An open command
// without %1 cannot be rewritten and gives an empty string.
TEST_F(External, PrintToRewritesTheOpenCommand) {
  EXPECT_EQ(ext_print_to_command("\"/opt/viewer\" \"%1\""), "\"/opt/viewer\" /t \"%1\" \"%2\" \"%3\" \"%4\"");
  EXPECT_EQ(ext_print_to_command("/opt/viewer -n %1 -q"), "/opt/viewer -n /t -q \"%1\" \"%2\" \"%3\" \"%4\"");
  EXPECT_EQ(ext_print_to_command("/opt/viewer"), "");

  set(".pdf", "Viewer.PDF");
  set("Viewer.PDF\\shell\\open\\command", "\"" + recorder + "\" \"%1\"");
  std::string doc = ctx / "p_1 2.pdf";
  bmtest::write_file(doc, "%PDF");
  // printtoXX has no key under the class, so this runs the rewritten open command. The spaces in
  // the document and queue names show that each placeholder stays one argument.
  EXPECT_EQ(ext_print_to(doc, "printtoXX", "Queue 1", "Driver", "file:/x"), kExtStarted);
  EXPECT_EQ(wait_calls(home, 1), "[/t][" + doc + "][Queue 1][Driver][file:/x]\n");
  // A verb of its own is taken as it is.
  set("Viewer.PDF\\shell\\printto\\command", "\"" + recorder + "\" pt \"%2\" \"%1\"");
  EXPECT_EQ(ext_print_to(doc, "printto", "Q", "", ""), kExtStarted);
  // The registered order counts here: queue first, then document, and no /t.
  EXPECT_NE(wait_calls(home, 2).find("[pt][Q][" + doc + "]\n"), std::string::npos);
  // No registration at all and a verb without a built-in command: 3.
  std::string other = ctx / "f.unknown";
  bmtest::write_file(other, "x");
  EXPECT_EQ(ext_print_to(other, "printtoXX", "Q", "", ""), kExtNoCommand);
  // The extension is registered, but a missing file is reported before any command is run.
  EXPECT_EQ(ext_print_to(ctx / "gone.pdf", "printtoXX", "Q", "", ""), kExtNoAccess);
}

TEST_F(External, OpenOnceDoesNotStartASecondViewer) {
  set(".pdf", "Viewer.PDF");
  set("Viewer.PDF\\shell\\open\\command", "\"" + recorder + "\" \"%1\"");
  // While this file exists the recorder does not exit, so it plays a viewer that is still open.
  bmtest::write_file(home / "linger", "");
  std::string init = ctx / "pdfinit.pdf";
  bmtest::write_file(init, "%PDF");
  EXPECT_EQ(ext_open_once(init, "open"), kExtStarted);
  // The marker in the data directory holds the viewer's process id as four raw bytes, lowest
  // first. It is how a later call can tell that the viewer is still running.
  std::string marker = bmtest::read_file(ctx / "_pidA");
  ASSERT_EQ(marker.size(), 4u);
  // Each byte goes through uint8_t because a signed char of 128 or more would extend its sign into
  // the higher bytes. For example, the bytes 0x39 0x30 0 0 give 0x3039, which is 12345.
  uint32_t pid =
      uint8_t(marker[0]) | uint8_t(marker[1]) << 8 | uint8_t(marker[2]) << 16 | uint32_t(uint8_t(marker[3])) << 24;
  EXPECT_TRUE(platform::process_alive(int(pid)));
  // The first record must be complete before the second call, or the exact comparison below could
  // read an empty file.
  wait_calls(home, 1);
  EXPECT_EQ(ext_open_once(init, "open"), kExtStarted);  // still running: nothing started
  // Time for a second start to write its line, were there one: what is waited for is nothing.
  usleep(200000);
  EXPECT_EQ(bmtest::read_file(home / "calls.txt"), "[" + init + "]\n");
  // Once it has ended, the next call starts it again.
  unlink((home / "linger").c_str());
  // The process has to be gone before the next call; otherwise that call would still find it alive
  // and start nothing.
  ASSERT_TRUE(platform::process_wait(int(pid), 6000));
  EXPECT_EQ(ext_open_once(init, "open"), kExtStarted);
  EXPECT_EQ(wait_calls(home, 2), "[" + init + "]\n[" + init + "]\n");
  // The extension limit holds here too: this one has 21 characters with the dot.
  EXPECT_EQ(ext_open_once(ctx / ("x." + std::string(20, 'a')), "open"), kExtBadName);
}

TEST_F(External, ConversationsConnectExecuteAndCodes) {
  // Nobody answers and no start command: 2107; unknown handles: 2101.
  int h = vdde_create("", "Viewer", "Control", "", 0);
  ASSERT_GT(h, 0);
  // Passing 0 as the last argument gives the default buffer size of 1000.
  EXPECT_EQ(vdde_find(h)->buffer_size, 1000);
  EXPECT_EQ(vdde_connect(h), kDdeNoServer);
  // A handle that exists but is not connected fails differently from a destroyed one, which gives
  // kDdeNoConversation below.
  EXPECT_EQ(vdde_execute(h, "x"), kDdeExecuteFailed);
  vdde_destroy(h);
  EXPECT_EQ(vdde_connect(h), kDdeNoConversation);
  EXPECT_EQ(vdde_execute(h, "x"), kDdeNoConversation);

  // A small server takes commands.
  int listener = platform::dde_listen("Viewer", "Control");
  ASSERT_GE(listener, 0);
  std::vector<std::string> got;
  std::thread server([&] {
    for (int k = 0; k < 2; ++k) {  // the probe, then the conversation
      int c = accept(listener, nullptr, nullptr);
      std::string text;
      char ch;
      // Commands arrive as text ended by a zero byte, and each is answered with a single byte 1.
      // The loop ends when the client closes its side.
      while (recv(c, &ch, 1, 0) == 1) {
        if (ch) {
          text += ch;
          continue;
        }
        got.push_back(text);
        text.clear();
        char one = 1;
        // MSG_NOSIGNAL keeps a client that has already gone from ending the test program with
        // SIGPIPE.
        send(c, &one, 1, MSG_NOSIGNAL);
      }
      close(c);
    }
  });
  h = vdde_create("", "Viewer", "Control", "", 500);
  EXPECT_EQ(vdde_connect(h), 0);
  EXPECT_EQ(vdde_execute(h, "[FilePrint(\"/tmp/a.pdf\")]"), 0);
  // Closing the conversation ends the server's read loop; without it the join below would wait
  // forever.
  vdde_disconnect(h);
  vdde_destroy(h);
  // The thread fills got, so it must have finished before got is compared.
  server.join();
  close(listener);
  EXPECT_EQ(got, std::vector<std::string>{"[FilePrint(\"/tmp/a.pdf\")]"});

  // A private folder that cannot be had: 2103.
  chmod((home / "run/brindlemarch-dde").c_str(), 0755);
  h = vdde_create("", "Viewer", "Control", "", 0);
  EXPECT_EQ(vdde_connect(h), kDdeNotInitialised);
  vdde_destroyall();
  EXPECT_EQ(vdde_find(h), nullptr);
}

TEST_F(External, ExtCallStartsTheServerAndExecutes) {
  // The verb has a conversation; its command starts the server, which takes the command.
  std::string server = home / "server.py";
  bmtest::write_file(server,
                     "import socket,sys,os\n"
                     "s=socket.socket(socket.AF_UNIX); s.settimeout(10); p=sys.argv[1]\n"
                     "s.bind(p); s.listen(2)\n"
                     "out=open(os.path.join(os.path.dirname(sys.argv[0]),'dde.txt'),'w')\n"
                     "out.write('started '+sys.argv[2]+'\\n'); out.flush()\n"
                     "while True:\n"
                     "  c,_=s.accept(); c.settimeout(10); d=b''\n"
                     "  while not d.endswith(b'\\0'):\n"
                     "    b=c.recv(100)\n"
                     "    if not b: break\n"
                     "    d+=b\n"
                     "  if d:\n"
                     "    c.send(b'\\1'); out.write(d[:-1].decode()+'\\n'); out.close(); break\n"
                     "  c.close()\n");
  set(".pdf", "Viewer.PDF");
  std::string sock = platform::dde_socket_path("ViewerSrv", "control");
  set("Viewer.PDF\\shell\\print\\command", "python3 \"" + server + "\" \"" + sock + "\" \"%1\"");
  set("Viewer.PDF\\shell\\print\\ddeexec", "[FilePrint(\"%1\",\"%2\")]");
  set("Viewer.PDF\\shell\\print\\ddeexec\\Application", "ViewerSrv");
  set("Viewer.PDF\\shell\\print\\ddeexec\\Topic", "control");
  std::string doc = ctx / "d o c.pdf";
  bmtest::write_file(doc, "%PDF");
  BM_REQUIRE_TOOL("python3");
  EXPECT_EQ(ExtCall(doc, "print", "Q 1", "", ""), kExtStarted);
  std::string text;
  bmtest::wait_until(
      [&] {
        text = bmtest::read_file(home / "dde.txt");
        return std::count(text.begin(), text.end(), '\n') >= 2;
      },
      3000);
  EXPECT_EQ(text, "started " + doc + "\n[FilePrint(\"" + doc + "\",\"Q 1\")]\n");
  EXPECT_NE(log().find("ExtCall dde: python3 \"" + server + "\""), std::string::npos) << log();
}

TEST_F(External, ConversationWithoutCommandStartsNothing) {
  // The verb names a conversation but no command: with no server answering there is
  // nothing to start, so the desktop's opener must not run on the document.
  set(".xyz", "xyzfile");
  set("xyzfile\\shell\\open\\ddeexec", "[open(\"%1\")]");
  set("xyzfile\\shell\\open\\ddeexec\\Application", "NoServer");
  set("xyzfile\\shell\\open\\ddeexec\\Topic", "system");
  std::string doc = ctx / "d.xyz";
  bmtest::write_file(doc, "x");
  bmtest::make_dirs(home / "bin");
  bmtest::write_file(home / "bin/xdg-open", "#!/bin/sh\nprintf '[%s]\\n' \"$1\" >> \"" + home / "calls.txt" + "\"\n");
  chmod((home / "bin/xdg-open").c_str(), 0755);
  const char* old_path = std::getenv("PATH");
  // Copied at once, because the pointer from getenv may no longer be valid after setenv.
  std::string saved = old_path ? old_path : "";
  // The recording opener comes first in the search path; the system folders stay in it for other
  // tools.
  setenv("PATH", ((home / "bin") + ":/usr/bin:/bin").c_str(), 1);
  // Shortens the wait for a server that will never answer.
  vdde_set_start_wait(100);
  // The code is kExtStarted although nothing runs, so the missing calls.txt is the real check.
  EXPECT_EQ(ExtCall(doc, "open", "Q", "", ""), kExtStarted);
  setenv("PATH", saved.c_str(), 1);
  // Time for the opener to write its line, were it started: what is waited for is nothing.
  usleep(200000);
  EXPECT_FALSE(bmtest::file_exists(home / "calls.txt")) << bmtest::read_file(home / "calls.txt");
}

TEST_F(External, LogViewerOpensTheLogAndTheDataFolder) {
  const char* old_path = std::getenv("PATH");
  std::string saved = old_path ? old_path : "";
  std::vector<platform::BoxRequest> boxes;
  platform::msgbox_set_answerer([&](const platform::BoxRequest& r) {
    boxes.push_back(r);
    return platform::BoxAnswer::kBoxOk;
  });
  // No desktop opener at all: the first start fails and says so.
  bmtest::make_dirs(home / "empty");
  setenv("PATH", (home / "empty").c_str(), 1);
  ext_show_log();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot run  notepad.exe");
  EXPECT_EQ(boxes[0].caption, "Brindlemarch");
  EXPECT_EQ(boxes[0].icon, platform::BoxIcon::Information);

  // A recording opener: the program log first, then the data folder.
  bmtest::make_dirs(home / "bin");
  bmtest::write_file(home / "bin/xdg-open", "#!/bin/sh\nprintf '[%s]\\n' \"$1\" >> \"" + home / "calls.txt" + "\"\n");
  chmod((home / "bin/xdg-open").c_str(), 0755);
  setenv("PATH", ((home / "bin") + ":/usr/bin:/bin").c_str(), 1);
  ext_show_log();
  setenv("PATH", saved.c_str(), 1);
  platform::msgbox_set_answerer({});
  EXPECT_EQ(boxes.size(), 1u);
  std::string text = wait_calls(home, 2);
  EXPECT_NE(text.find("[" + ctx / "plog.txt" + "]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[" + ctx.dir() + "/]\n"), std::string::npos) << text;
}
