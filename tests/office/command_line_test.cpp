// BrOffActivity's command line: switches, overrides, folders and the paths made from them.
#include "office/command_line.h"

#include <gtest/gtest.h>

using namespace office;

namespace {
// Parses lists of switches and compares each resulting field, then passes parsed results on to
// office_paths to check the paths built from them. Arguments apply from left to right onto
// defaults of no kind, mode New, debug level 0 and empty texts, and an argument that is not
// recognised leaves the earlier values alone. The second test depends on the folder form the first
// one pins down.
TEST(OfficeCommandLine, ArgumentsSetTheirFields) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // Only the whole value counts: wd and XL are accepted in either case, while word and wdx leave
    // the kind at None.
    OfficeKind kind;
    // The last valid mode wins, and an unknown one changes nothing: edit followed by print stays
    // Edit.
    OfficeMode mode;
    // Here the higher level wins, not the later switch: -dbg2 then -dbg gives 2, and so does the
    // reverse order.
    int debug;
    std::string src, file, dst;
  } cases[] = {
      {"nothing", {}, OfficeKind::None, OfficeMode::New, 0, "", "", ""},
      {"word edit", {"-type=wd", "-mode=edit"}, OfficeKind::Word, OfficeMode::Edit, 0, "", "", ""},
      {"either switch, any case", {"-type=XL", "/mode=EDIT"}, OfficeKind::Excel, OfficeMode::Edit, 0, "", "", ""},
      {"later one wins",
       {"-type=xl", "-type=wd", "-mode=edit", "-mode=new"},
       OfficeKind::Word,
       OfficeMode::New,
       0,
       "",
       "",
       ""},
      {"unknown mode keeps new", {"-mode=print"}, OfficeKind::None, OfficeMode::New, 0, "", "", ""},
      {"unknown mode after edit keeps edit",
       {"-mode=edit", "-mode=print"},
       OfficeKind::None,
       OfficeMode::Edit,
       0,
       "",
       "",
       ""},
      {"unknown type ignored", {"-type=word", "-type=wdx"}, OfficeKind::None, OfficeMode::New, 0, "", "", ""},
      {"without a switch character nothing",
       {"type=wd", "mode=edit", "dbg2"},
       OfficeKind::None,
       OfficeMode::New,
       0,
       "",
       "",
       ""},
      {"dbg2 then dbg keeps 2", {"-dbg2", "-dbg"}, OfficeKind::None, OfficeMode::New, 2, "", "", ""},
      {"dbg then dbg2 gives 2", {"-dbg", "/DBG2"}, OfficeKind::None, OfficeMode::New, 2, "", "", ""},
      {"dbg alone", {"-DBG"}, OfficeKind::None, OfficeMode::New, 1, "", "", ""},
      {"dbg is whole text", {"-dbg3", "-dbgx"}, OfficeKind::None, OfficeMode::New, 0, "", "", ""},
      {"folders get one slash",
       {"-src=/home/u/docs", "-file=Q3 report.docx", "-dst=/home/u/export/"},
       OfficeKind::None,
       OfficeMode::New,
       0,
       "/home/u/docs/",
       "Q3 report.docx",
       "/home/u/export/"},
      {"prefixes without case",
       {"/SRC=/a", "-File=b.xls", "-DST=/c"},
       OfficeKind::None,
       OfficeMode::New,
       0,
       "/a/",
       "b.xls",
       "/c/"},
      {"Windows folders",
       {"-src=C:\\docs", "-dst=C:\\docs\\"},
       OfficeKind::None,
       OfficeMode::New,
       0,
       "C:/docs/",
       "",
       "C:/docs/"},
      {"file keeps its case and blanks",
       {"-file=My File.XLSX"},
       OfficeKind::None,
       OfficeMode::New,
       0,
       "",
       "My File.XLSX",
       ""},
      {"later folder wins", {"-src=/one", "-src=/two"}, OfficeKind::None, OfficeMode::New, 0, "/two/", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list begins with the first switch and holds no program name; a lone -DBG already gives
    // level 1.
    OfficeCommandLine cl = office_parse_command_line(c.args);
    EXPECT_EQ(cl.kind, c.kind);
    EXPECT_EQ(cl.mode, c.mode);
    EXPECT_EQ(cl.debugLevel, c.debug);
    EXPECT_EQ(cl.sourceFolder, c.src);
    EXPECT_EQ(cl.fileName, c.file);
    EXPECT_EQ(cl.destinationFolder, c.dst);
  }
}

TEST(OfficeCommandLine, DerivedPaths) {
  struct Case {
    std::vector<std::string> args;
    // With -dst=/d/export the parser stores /d/export/, exported becomes /d/export/a.docx, and
    // folder_test drops the slash again to give /d/export. The root keeps its slash, since
    // removing it would leave the empty text that stands for no folder given.
    std::string document, exported, folder_test;
  } cases[] = {
      {{"-src=/d/_tmp", "-file=a.docx", "-dst=/d/export"}, "/d/_tmp/a.docx", "/d/export/a.docx", "/d/export"},
      {{"-src=/d/_tmp/", "-file=a.docx", "-dst=/d/export/"}, "/d/_tmp/a.docx", "/d/export/a.docx", "/d/export"},
      {{"-file=a.docx"}, "a.docx", "a.docx", ""},
      {{"-dst=/"}, "", "/", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    // Going through the parser makes the first two rows equal: a folder typed with or without its
    // last slash must give the same three paths.
    OfficePaths p = office_paths(office_parse_command_line(c.args));
    EXPECT_EQ(p.document, c.document);
    EXPECT_EQ(p.exported, c.exported);
    EXPECT_EQ(p.folder_test, c.folder_test);
  }
}
}  // namespace
