// Resolving a job's user, language, output type and target to a printer and paper; devices.
#include "job/target_resolution.h"

#include <gtest/gtest.h>

#include "job/vsys.h"
#include "output/print_device.h"
#include "tests/job/config_fixture.h"

using namespace store;
using namespace output;
using namespace job;

namespace {

using bmtest::Installation;
using bmtest::Row;

// One medium of a workstation row.
void medium(Row& w, int n, const std::string& ot, const std::string& pr, const std::string& pp,
            const std::string& tg = "") {
  // The number becomes the column suffix: n = 2 fills OT2, PR2, PP2 and, with a tag, TG2.
  std::string k = std::to_string(n);
  w["OT" + k] = ot;
  w["PR" + k] = pr;
  w["PP" + k] = pp;
  // An untagged medium has no TG column in its row at all, rather than one holding an empty text.
  if (!tg.empty()) w["TG" + k] = tg;
}

Row printer(const std::string& name, int type, int prtype, int passthru, const std::string& unit = "") {
  return {{"NAME", name},
          {"TYPE", std::to_string(type)},
          {"PRTYPE", std::to_string(prtype)},
          {"PASSTHRU", std::to_string(passthru)},
          {"FILTER", "1"},
          {"FILEMODE", "0"},
          {"UNIT", unit}};
}

class Resolve : public testing::Test {
 protected:
  void install(const std::vector<Row>& users, const std::vector<Row>& wkst) {
    in_.table("users", users);
    in_.table("wkst", wkst);
    // ZNOPASS shares TYPE 1 with ZEB but lacks PASSTHRU, and TEXT has PASSTHRU but TYPE 0, so a
    // case can tell which of the two columns decided.
    in_.table("printer", {printer("ZEB", 1, 4, 1, "zeb.out"), printer("ELT", 2, 4, 1, "elt.out"),
                          printer("ZNOPASS", 1, 4, 0, "znp.out"), printer("LASER", 0, 4, 0, "laser.out"),
                          printer("TEXT", 0, 4, 1, "text.out")});
    // Only LAB has MSGAREA and OFFSET, so the extra offset can show on it alone. TLA1 must exist
    // by that name, since a printer listed on no workstation falls back to it.
    in_.table("paper", {{{"NAME", "LAB"},
                         {"TYPE", "T"},
                         {"FONT", "STD"},
                         {"FIXWIDTH", "1"},
                         {"MM", "1"},
                         {"TMARG", "3"},
                         {"LMARG", "2"},
                         {"MSGAREA", "1"},
                         {"OFFSET", "5"},
                         {"COLS", "100"},
                         {"ROWS", "50"}},
                        {{"NAME", "A4"},
                         {"TYPE", "F"},
                         {"FONT", "STD"},
                         {"FIXWIDTH", "1"},
                         {"MM", "1"},
                         {"TMARG", "3"},
                         {"LMARG", "2"}},
                        {{"NAME", "TLA1"}, {"TYPE", "T"}, {"FONT", "STD"}, {"MM", "1"}}});
    in_.start();
  }
  Installation in_;
};

// The row with the empty ID is the default user. Both workstations use the same printer, so the
// paper alone tells which one was taken: alice has no row and gets A4 from W1, bob gets LAB from
// W2.
TEST_F(Resolve, UnknownUserTakesTheDefaultUser) {
  Row w1{{"ID", "W1"}}, w2{{"ID", "W2"}};
  medium(w1, 1, "F", "LASER", "A4");
  medium(w2, 1, "F", "LASER", "LAB");
  install({{{"ID", "bob"}, {"WORKST", "W2"}}, {{"ID", ""}, {"WORKST", "W1"}}}, {w1, w2});
  OutputTarget t;
  EXPECT_EQ(resolve_target("alice", "", "F", "", "", t), ResolveResult::kResolveOk);
  EXPECT_EQ(t.paper, "A4");
  EXPECT_NE(in_.log().find(":<Trying default user. Can't find user: alice>\n"), std::string::npos) << in_.log();
  EXPECT_EQ(user_workstation("alice"), "W1");
  EXPECT_EQ(user_workstation("bob"), "W2");

  EXPECT_EQ(resolve_target("bob", "", "F", "", "", t), ResolveResult::kResolveOk);
  EXPECT_EQ(t.paper, "LAB");
}

// No row with an empty ID is installed, so the fallback to a default user finds nothing. eve has a
// row, but her workstation NOWHERE has none.
TEST_F(Resolve, FailuresWithTheirLogLines) {
  Row w1{{"ID", "W1"}};
  medium(w1, 1, "F", "LASER", "A4");
  install({{{"ID", "bob"}, {"WORKST", "W1"}}, {{"ID", "eve"}, {"WORKST", "NOWHERE"}}}, {w1});
  struct Case {
    const char* user;
    const char* output_type;
    ResolveResult result;
    const char* line;
  };
  const Case cases[] = {
      {"", "F", ResolveResult::kResolveNoUser, ":<Can't find user: >\n"},
      {"carl", "F", ResolveResult::kResolveNoUser, ":<Can't find user: carl>\n"},
      {"eve", "F", ResolveResult::kResolveNoWorkstation, ":<Can't find workstation for user: eve>\n"},
      {"bob", "L", ResolveResult::kResolveNoMedium, ":<Can't find matching output-media: L>\n"},
  };
  // The log grows over the cases, so each expected line must be distinct. The leading ":<" keeps
  // carl's fallback line, which has "Can't find user: carl>" further in, from passing as the
  // failure line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    OutputTarget t;
    EXPECT_EQ(resolve_target(c.user, "", c.output_type, "", "", t), c.result);
    EXPECT_NE(in_.log().find(c.line), std::string::npos) << in_.log();
  }
  // Without a default user the empty id fails at once, with no fallback line for it.
  EXPECT_EQ(in_.log().find("Trying default user. Can't find user: >"), std::string::npos);
  EXPECT_NE(in_.log().find("Trying default user. Can't find user: carl"), std::string::npos);
  EXPECT_EQ(user_workstation("carl"), "");
}

// The first fitting medium wins, so their order matters. "zpl" passes over medium 1 (no PASSTHRU)
// and medium 2 (TYPE 2) and takes medium 3; "Epl" takes medium 2. MISSING in medium 5 has no
// printer row, and "txt" does not fall through to it.
TEST_F(Resolve, LabelAndWindowsModes) {
  Row w{{"ID", "W"}};
  medium(w, 1, "T", "ZNOPASS", "LAB");
  medium(w, 2, "T", "ELT", "LAB");
  medium(w, 3, "T", "ZEB", "LAB");
  medium(w, 4, "T", "TEXT", "LAB");
  medium(w, 5, "T", "MISSING", "TLA1");
  install({{{"ID", "u"}, {"WORKST", "W"}}}, {w});
  struct Case {
    const char* language;
    ResolveResult result;
    const char* printer;
  };
  const Case cases[] = {
      {"ZPL", ResolveResult::kResolveOk, "ZEB"},  // TYPE 1 with PASSTHRU, whatever the case
      {"zpl", ResolveResult::kResolveOk, "ZEB"},  // never the one without PASSTHRU
      {"Epl", ResolveResult::kResolveOk, "ELT"},
      {"txt", ResolveResult::kResolveNoMedium, ""},   // TYPE 0 fits no language
      {"win", ResolveResult::kResolveOk, "ZNOPASS"},  // printing never takes a PASSTHRU printer
      {"", ResolveResult::kResolveOk, "ZNOPASS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    OutputTarget t;
    EXPECT_EQ(resolve_target("u", c.language, "T", "", "", t), c.result);
    EXPECT_EQ(t.printer, c.printer);
  }
}

// With an empty language a match does not depend on the printer table. Opening does: it returns 0
// and must not leave a half-made device in the count.
TEST_F(Resolve, PrintingMayTakeAPrinterMissingFromTheTable) {
  Row w{{"ID", "W"}};
  medium(w, 1, "F", "MISSING", "A4");
  install({{{"ID", "u"}, {"WORKST", "W"}}}, {w});
  OutputTarget t;
  EXPECT_EQ(resolve_target("u", "", "F", "", "", t), ResolveResult::kResolveOk);
  EXPECT_EQ(t.printer, "MISSING");
  // but the device then fails to open
  EXPECT_EQ(open_code_device("u", "", "F", "", ""), 0);
  EXPECT_EQ(vprn_devicecount(), 0u);
}

// Media are numbered from 1; medium 0 in a case means no match. A target matches a tag that
// contains it, whatever the case of letters: "ship" finds SHIPPING, "B" finds XB. Without a match
// the first untagged medium is taken, failing that the first fitting one. L also accepts a T
// medium, but T does not accept L.
TEST_F(Resolve, OutputTypesAndTargets) {
  struct Medium {
    const char* ot;
    const char* tag;
  };
  struct Case {
    const char* name;
    std::vector<Medium> media;
    const char* output_type;
    const char* target;
    int medium;
  };
  const Case cases[] = {
      {"empty target: first fitting", {{"F", "X"}, {"F", ""}}, "F", "", 1},
      {"target match", {{"F", "A"}, {"F", "SHIPPING"}}, "F", "ship", 2},
      {"preferred empty-tag fallback", {{"F", "A"}, {"F", ""}}, "F", "B", 2},
      {"other fallback", {{"F", "A"}}, "F", "B", 1},
      {"first other fallback", {{"F", "A"}, {"F", "C"}}, "F", "B", 1},
      {"first empty-tag fallback", {{"F", ""}, {"F", "A"}, {"F", ""}}, "F", "B", 1},
      {"match beats fallback", {{"F", ""}, {"F", "XB"}}, "F", "B", 2},
      {"laser label on thermal", {{"F", ""}, {"T", ""}}, "L", "", 2},
      {"thermal needs thermal", {{"L", ""}, {"T", ""}}, "T", "", 2},
      {"unused medium skipped", {{"", ""}, {"F", ""}}, "F", "", 2},
      {"nothing fits", {{"F", ""}}, "T", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own workstation row and so its own installation; in_ is not started
    // here. No paper table is written, because resolving hands on the paper name without needing
    // its row.
    Installation in;
    Row w{{"ID", "W"}};
    for (size_t i = 0; i < c.media.size(); ++i)
      medium(w, int(i + 1), c.media[i].ot, "LASER", "P" + std::to_string(i + 1), c.media[i].tag);
    in.table("users", {{{"ID", "u"}, {"WORKST", "W"}}});
    in.table("wkst", {w});
    in.table("printer", {printer("LASER", 0, 4, 0)});
    in.start();
    OutputTarget t;
    ResolveResult rc = resolve_target("u", "", c.output_type, c.target, "", t);
    if (c.medium == 0) {
      EXPECT_EQ(rc, ResolveResult::kResolveNoMedium);
    } else {
      EXPECT_EQ(rc, ResolveResult::kResolveOk);
      EXPECT_EQ(t.medium, c.medium);
      EXPECT_EQ(t.paper, "P" + std::to_string(c.medium));
    }
  }
}

// Opening a label device stores the paper's margins in vsys as dots. LHX is 2 * 8 = 16 and LHY 3 *
// 8 = 24, or (3 + 5) * 8 = 64 with the offset, which moves only the vertical origin.
TEST_F(Resolve, CodeDeviceSetsTheLabelOrigin) {
  Row w{{"ID", "W"}};
  medium(w, 1, "T", "ZEB", "LAB");
  medium(w, 2, "F", "LASER", "A4");
  install({{{"ID", "u"}, {"WORKST", "W"}}}, {w});
  TableHandle vsys = vsys_build();
  ASSERT_NE(vsys, nullptr);
  struct Case {
    const char* labeltype;
    const char* lhx;
    const char* lhy;
  };
  // TMARG 3, LMARG 2: 8 dots per millimetre; with the message area and labeltype "A" the
  // OFFSET 5 comes on top.
  const Case cases[] = {{"", "16", "24"}, {"B", "16", "24"}, {"A", "16", "64"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labeltype);
    int h = open_code_device("u", "zpl", "T", "", c.labeltype);
    ASSERT_GT(h, 0);
    EXPECT_EQ(vprn_device(h)->kind, DeviceKind::kKindStream);
    EXPECT_EQ(vprn_device(h)->device_flags, kDevNoSourcePrint);
    EXPECT_EQ(vprn_device(h)->document_name, "Brindlemarch Dokument");
    EXPECT_EQ(vprn_write(h, 0, -1, "^XA^FO10,10^FDHi^FS^XZ"), 0);
    // The device's fields are checked before this, because closing gives the handle up and
    // vprn_device() then finds nothing.
    close_device(h);
    EXPECT_EQ(vprn_device(h), nullptr);
    // Each opening updates the one row and appends none. tb_first() must position on it before the
    // fields are read.
    EXPECT_EQ(tb_used(vsys), 1);
    EXPECT_EQ(tb_first(vsys), TbResult::kOk);
    EXPECT_EQ(field_text(vsys, "LHX"), c.lhx);
    EXPECT_EQ(field_text(vsys, "LHY"), c.lhy);
  }
  // Three openings wrote the same text, yet it stands here once: opening starts the file anew
  // instead of appending.
  EXPECT_EQ(bmtest::read_file(in_.ctx() / "zeb.out"), "^XA^FO10,10^FDHi^FS^XZ");

  // A text printer leaves the origin as it was.
  EXPECT_EQ(tb_first(vsys), TbResult::kOk);
  // 7 is a value that no margin here yields; A4 with LMARG 2 would turn it into 16 if LASER were
  // treated as a label printer.
  tb_set(vsys, "LHX", "7");
  EXPECT_EQ(tb_store(vsys), TbResult::kOk);
  set_label_origin("LASER", "A4", "");
  EXPECT_EQ(tb_first(vsys), TbResult::kOk);
  EXPECT_EQ(field_text(vsys, "LHX"), "7");
  tb_close(vsys);
}

// Without a user the paper comes from searching the workstations for the printer. TEXT stands in W
// with an empty paper and in W2 with LAB; W comes first, so LAB is not reached.
TEST_F(Resolve, CodeDeviceForAnExplicitPrinter) {
  Row w{{"ID", "W"}}, w2{{"ID", "W2"}};
  medium(w, 1, "T", "ZEB", "LAB");
  medium(w, 2, "T", "TEXT", "");
  medium(w2, 1, "T", "TEXT", "LAB");
  install({{{"ID", "u"}, {"WORKST", "W"}}}, {w, w2});
  int h = open_code_device_for_printer("ZEB");
  ASSERT_GT(h, 0);
  EXPECT_EQ(vprn_device(h)->paper.name, "LAB");
  close_device(h);
  // A printer no workstation lists takes the paper "TLA1".
  int e = open_code_device_for_printer("ELT");
  ASSERT_GT(e, 0);
  EXPECT_EQ(vprn_device(e)->paper.name, "TLA1");
  vprn_write(e, 0, -1, "N\nP1\n");
  close_device(e);
  EXPECT_EQ(bmtest::read_file(in_.ctx() / "elt.out"), "N\nP1\n");
  EXPECT_EQ(open_code_device_for_printer("NOSUCH"), 0);
  // The first medium that lists the printer gives the paper, even an empty one, which no
  // paper of the table has: no device.
  EXPECT_EQ(open_code_device_for_printer("TEXT"), 0);
  EXPECT_EQ(vprn_devicecount(), 0u);
}

// The form side as the form reader will attach it: here it only records what it was given.
struct FormSeen {
  std::string text;
  // -1 is no margin that a case expects, so a hook that never ran would show.
  int tmarg = -1;
  uint32_t flags = 0;
  std::string source;
};
// The hooks below capture nothing, so this global is how the load hook hands its findings to the
// test.
FormSeen g_seen;

// The load hook runs inside open_form_device() and finds text, paper and flags already filled in.
// The offset goes into the paper's margin itself, 3 + 5 = 8, and is not turned into dots as for a
// code device.
TEST_F(Resolve, FormDevice) {
  Row w{{"ID", "W"}};
  medium(w, 1, "T", "LASER", "LAB");
  install({{{"ID", "u"}, {"WORKST", "W"}}}, {w});
  PrintDeviceFormHooks hooks;
  hooks.load_form = [](PrintDevice& d) {
    g_seen = {d.form_text, d.paper.tmarg, d.device_flags, d.source_name};
    d.form = FormHandle(1, 1);  // a form the device holds
    return 0;
  };
  hooks.release_form = [](PrintDevice& d) { d.form = nullptr; };
  vprn_set_form_hooks(hooks);
  struct Case {
    const char* labeltype;
    int tmarg;
  };
  const Case cases[] = {{"A", 3 + 5}, {"", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labeltype);
    int h = open_form_device("u", "label.vfm", "T", "", c.labeltype, "<vformat/>");
    ASSERT_GT(h, 0);
    EXPECT_EQ(g_seen.text, "<vformat/>");
    EXPECT_EQ(g_seen.tmarg, c.tmarg);
    EXPECT_EQ(g_seen.flags, kDevFormText);
    EXPECT_EQ(g_seen.source, "label.vfm");
    EXPECT_EQ(vprn_device(h)->document_name, "Brindlemarch Document");
    close_device(h);
  }
  vprn_set_form_hooks({});
  // Without a form reader the form cannot be had and no device is kept.
  EXPECT_EQ(open_form_device("u", "label.vfm", "T", "", "", "<vformat/>"), 0);
  EXPECT_EQ(vprn_devicecount(), 0u);
}

}  // namespace
