// The real broffactivity in a fresh home, with a stand-in office program first on PATH that
// records its calls, writes conversions, keeps the office's lock file beside the open
// document and plays the user who saves it: for what a real office does not show on demand.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/process.h"
#include "tests/support/test_support.h"

namespace {
class OfficeRun : public testing::Test {
 protected:
  void SetUp() override {
    bmtest::make_dirs(bin_);
    for (const char* name : {"soffice", "soffice.bin"}) {
      std::string to = bin_ + "/" + name;
      bmtest::write_file(to, bmtest::read_file(std::string(BM_TEST_DATA) + "/office/" + name));
      chmod(to.c_str(), 0755);
    }
    bmtest::make_dirs(state_);
    bmtest::make_dirs(src_);
    bmtest::make_dirs(dst_);
  }
  // The stand-in application ends when the state folder says so.
  void TearDown() override { bmtest::write_file(state_ + "/quit", ""); }

  bmtest::RunResult run(std::vector<std::string> args, const std::string& path = "", const std::string& setting = "") {
    bmtest::RunOptions o = home_.options();
    o.env["PATH"] = path.empty() ? bin_ + ":/usr/bin:/bin" : path;
    o.env["STANDIN_STATE"] = state_;
    // Without a setting the office program is looked up on PATH.
    if (setting.empty())
      o.env.erase("BM_SOFFICE"), o.unset.push_back("BM_SOFFICE");
    else
      o.env["BM_SOFFICE"] = setting;
    o.timeout_ms = 20000;
    return bmtest::run(bmtest::program_path("broffactivity"), args, o);
  }
  // What the user does in the office application once the document was handed to it;
  // $DOC and $EXPORT name the document and its copy.
  void user(const std::string& script) {
    bmtest::write_file(state_ + "/user.sh", "DOC='" + src_ + "/" + file_ + "'\nEXPORT='" + dst_ + "/" + file_ +
                                                "'\nSTATE='" + state_ + "'\n" + script + "\n");
  }
  std::string calls() const {
    return bmtest::file_exists(state_ + "/calls.txt") ? bmtest::read_file(state_ + "/calls.txt") : "";
  }
  std::vector<std::string> args(const std::string& type, const std::string& mode) const {
    return {"-type=" + type, "-mode=" + mode, "-src=" + src_, "-file=" + file_, "-dst=" + dst_};
  }
  std::string doc() const { return src_ + "/" + file_; }
  std::string exported() const { return dst_ + "/" + file_; }

  bmtest::FreshHome home_;
  std::string bin_ = home_.home() + "/office bin";
  std::string state_ = home_.home() + "/state";
  std::string src_ = home_.data("_tmp");
  std::string dst_ = home_.data("export");
  std::string file_ = "Q3 report.docx";
};

TEST_F(OfficeRun, EditOpensTheDocumentAndCopiesItAfterEachSave) {
  // Also when the office restarts itself once, as it does on a fresh profile.
  for (bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "restart" : "no restart");
    if (restart) bmtest::write_file(state_ + "/restart", "");
    std::filesystem::remove(state_ + "/calls.txt");
    std::filesystem::remove(exported());
    bmtest::write_file(doc(), "original");
    // A save, the export awaited while the office still runs, and a last save as it closes.
    user(
        "sleep 0.2; printf v1 > \"$DOC\"; i=0; while [ ! -e \"$EXPORT\" ] && [ $i -lt 300 ]; do sleep 0.05; "
        "i=$((i + 1)); done; cp \"$EXPORT\" \"$STATE/seen\"; printf v2 > \"$DOC\"");
    bmtest::RunResult r = run(args("wd", "edit"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The office is started once, with the document.
    EXPECT_EQ(calls(), "[--norestore][-o][" + doc() + "]\n");
    EXPECT_EQ(bmtest::read_file(state_ + "/seen"), "v1");
    EXPECT_EQ(bmtest::read_file(exported()), "v2");
    EXPECT_EQ(r.err.find("message box"), std::string::npos) << r.err;
  }
}

TEST_F(OfficeRun, NewCreatesTheDocumentInTheFormatOfItsName) {
  struct Case {
    std::vector<std::string> type_and_mode;
    std::string file, format, blank;
  } cases[] = {
      {{"-type=wd", "-mode=new"}, "letter.docx", "docx", "document.txt"},
      {{"/TYPE=XL", "-mode=print"}, "sheet.XLS", "xls", "document.csv"},  // any other mode is new
      {{"-type=xl"}, "book", "xlsx", "document.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    file_ = c.file;
    std::filesystem::remove(state_ + "/calls.txt");
    user("sleep 0.2; printf edited > \"$DOC\"");
    std::vector<std::string> a = c.type_and_mode;
    for (const std::string& s : {"-src=" + src_, "-file=" + file_, "-dst=" + dst_}) a.push_back(s);
    bmtest::RunResult r = run(a);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string text = calls();
    size_t first = text.find('\n');
    ASSERT_NE(first, std::string::npos) << text;
    std::string convert = text.substr(0, first + 1);
    EXPECT_EQ(convert.rfind("[--headless][--norestore][--nologo][-env:UserInstallation=file:///", 0), 0u) << convert;
    EXPECT_NE(convert.find("][--convert-to][" + c.format + "][--outdir]["), std::string::npos) << convert;
    EXPECT_NE(convert.find("/" + c.blank + "]\n"), std::string::npos) << convert;
    EXPECT_EQ(text.substr(first + 1), "[--norestore][-o][" + doc() + "]\n");
    EXPECT_EQ(bmtest::read_file(exported()), "edited");
  }
}

TEST_F(OfficeRun, ANewDocumentThatIsNeverSavedAgainIsNotExported) {
  user("sleep 1.5");
  bmtest::RunResult r = run(args("wd", "new"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(bmtest::read_file(doc()), "blank docx from document.txt\n");
  EXPECT_FALSE(bmtest::file_exists(exported()));
}

TEST_F(OfficeRun, AnOfficeThatRanBeforeIsWatchedThroughTheLockFile) {
  // The application runs already: the start hands the document to it and no new process
  // appears; the lock file beside the document tells how long it stays open there.
  bmtest::write_file(state_ + "/running", "");
  setenv("STANDIN_STATE", state_.c_str(), 1);
  int office = 0;
  ASSERT_TRUE(platform::process_start({bin_ + "/soffice.bin"}, platform::ShowMode::kShowHidden, &office));
  bmtest::write_file(doc(), "original");
  user("sleep 0.2; printf 'saved in the running office' > \"$DOC\"; sleep 1.5");
  bmtest::RunResult r = run(args("wd", "edit"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(calls(), "[--norestore][-o][" + doc() + "]\n");
  EXPECT_EQ(bmtest::read_file(exported()), "saved in the running office");
  EXPECT_FALSE(bmtest::file_exists(src_ + "/.~lock." + file_ + "#"));  // closed before the run ended
  // The office keeps running for the user.
  EXPECT_TRUE(platform::process_alive(office));
  bmtest::write_file(state_ + "/quit", "");
  EXPECT_TRUE(platform::process_wait(office, 5000));
}

TEST_F(OfficeRun, TheSettingNamesTheOfficeProgram) {
  bmtest::write_file(doc(), "original");
  struct Case {
    std::string setting;
    bool started;
  } cases[] = {
      {bin_ + "/soffice", true},
      {home_.home() + "/nowhere/soffice", false},
      {"soffice", false},  // a bare name is looked up on PATH, which does not hold it here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    std::filesystem::remove(state_ + "/calls.txt");
    user("sleep 0.1");
    bmtest::RunResult r = run(args("wd", "edit"), home_.home(), c.setting);
    EXPECT_EQ(r.exit_code, c.started ? 0 : 1) << r.err;
    EXPECT_EQ(calls(), c.started ? "[--norestore][-o][" + doc() + "]\n" : "");
  }
}

TEST_F(OfficeRun, WithoutATypeNothingIsOpened) {
  bmtest::write_file(doc(), "original");
  bmtest::RunResult r = run({"-mode=edit", "-src=" + src_, "-file=" + file_, "-dst=" + dst_});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(calls(), "");
  EXPECT_FALSE(bmtest::file_exists(exported()));
}

TEST_F(OfficeRun, AutomationFailuresEndTheRunWithTheirMessage) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool office_on_path;
    std::vector<std::string> boxes;
  } cases[] = {
      {"no office program",
       args("wd", "new"),
       false,
       {"message box [Failed] Cannot start an instance of Word for Automation. -> ok",
        "message box [Error] NULL IDispatch passed to AutoWrap() -> ok"}},
      {"no office program for Excel",
       args("xl", "edit"),
       false,
       {"message box [Failed] Cannot start an instance of Excel for Automation. -> ok"}},
      {"a document that is not there",
       args("wd", "edit"),
       true,
       {"message box [AutoWrap()] IDispatch::Invoke(\"Open\"=00000002) failed w/err 0x80020009 -> ok"}},
      {"a new document in a folder that is not there",
       {"-type=xl", "-src=" + home_.home() + "/gone", "-file=a.xlsx", "-dst=" + dst_},
       true,
       {"message box [AutoWrap()] IDispatch::Invoke(\"SaveAs\"=00000001) failed w/err 0x80020009 -> ok"}},
      {"a conversion that writes nothing",
       {"-type=wd", "-src=" + src_, "-file=new.docx", "-dst=" + dst_},
       true,
       {"message box [AutoWrap()] IDispatch::Invoke(\"SaveAs\"=00000001) failed w/err 0x80020009 -> ok"}},
  };
  bmtest::write_file(state_ + "/convert-fails", "");
  // The stand-in application ends at once: the run ends before any watch.
  bmtest::write_file(state_ + "/quit", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bmtest::RunResult r = run(c.args, c.office_on_path ? "" : home_.home());
    EXPECT_EQ(r.exit_code, 1);
    for (const std::string& b : c.boxes) EXPECT_NE(r.err.find(b), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("dialog ["), std::string::npos) << r.err;  // the end came at once
    EXPECT_FALSE(bmtest::file_exists(exported()));
    EXPECT_FALSE(bmtest::file_exists(src_ + "/new.docx"));
  }
}

TEST_F(OfficeRun, DebugLevelsShowChecksStepsAndTheFinalDialog) {
  std::string nowhere = home_.home() + "/no export";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> shown, not_shown;
  } cases[] = {
      {"silent", {"-mode=edit", "-src=" + src_, "-file=x.docx", "-dst=" + nowhere}, {}, {"message box", "dialog ["}},
      {"dbg: folder and document checks, then the dialog",
       {"-dbg", "-mode=edit", "-src=" + src_, "-file=x.docx", "-dst=" + nowhere},
       {"message box [BrWdActivity] Ingen giltig m\u00e5lmapp " + nowhere + "/ -> ok",
        "message box [BrWdActivity] Ingen giltig dokumentfil " + src_ + "/x.docx -> ok",
        "dialog [BrWdActivity] -dbg -mode=edit -src=" + src_ + " -file=x.docx \"-dst=" + nowhere + "\" | src:" + src_ +
            "/ file:x.docx dst:" + nowhere + "/\n"},
       {"Start Word"}},
      {"dbg: a missing document is only a problem when editing",
       {"-dbg", "-src=" + src_, "-file=x.docx", "-dst=" + dst_},
       {"dialog [BrWdActivity]"},
       {"message box"}},
      {"dbg2: the steps too",
       {"-dbg2", "-type=wd", "-src=" + src_, "-file=" + file_, "-dst=" + dst_},
       {"message box [BrWdActivity] Start Word  -> ok", "message box [BrWdActivity] Save new doc  -> ok",
        "dialog [BrWdActivity]"},
       {"Ingen giltig"}},
      {"dbg2 for Excel",
       {"-dbg2", "-type=xl", "-mode=edit", "-src=" + src_, "-file=" + file_, "-dst=" + dst_},
       {"message box [BrOffdActivity] Load doc 0  -> ok"},
       {"Start Word"}},
  };
  bmtest::write_file(doc(), "original");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(state_ + "/user.sh");
    user("sleep 0.1");
    bmtest::RunResult r = run(c.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const std::string& s : c.shown) EXPECT_NE(r.err.find(s), std::string::npos) << s << "\n" << r.err;
    for (const std::string& s : c.not_shown) EXPECT_EQ(r.err.find(s), std::string::npos) << s << "\n" << r.err;
  }
}
}  // namespace
