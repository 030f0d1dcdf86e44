// The first start on a fresh data directory: the missing configuration tables are made from
// the installed description files, empty (tovsetup.t with one record); tables already there
// are left alone; what cannot be made is named, logged and shown in one box.
#include "job/first_start.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/logical_dirs.h"
#include "platform/msgbox.h"
#include "store/table.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace store;
using namespace job;

namespace {
const std::string kDescriptions = std::string(BM_SOURCE_DIR) + "/demo/";

int records(const std::string& name) {
  TableHandle t = tb_open(name);
  int n = t ? tb_used(t) : -1;
  if (t) tb_close(t);
  return n;
}
}  // namespace

TEST(FirstStart, MissingTablesAreMadeFromTheInstalledDescriptions) {
  bmtest::ScopedContext ctx;
  // users.t is there already, with a record, and stays as it is.
  bmtest::write_file(ctx / "users.t", bmtest::read_file(kDescriptions + "users.t"));
  const std::string users =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<tabledata name=\"users\" recordcount=\"1\">\n"
      "<record>\n<ID>anna</ID>\n</record>\n</tabledata>";
  bmtest::write_file(ctx / "users.tab.xml", users);
  bmtest::TempDir empty;

  EXPECT_TRUE(first_start_create_tables({empty.path() + "/", kDescriptions}).empty());
  for (const std::string& name : first_start_tables()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(bmtest::read_file(ctx / name), bmtest::read_file(kDescriptions + name));
    EXPECT_TRUE(bmtest::file_exists(ctx / (name.substr(0, name.size() - 2) + ".tab.xml")));
    EXPECT_EQ(records(name), name == "tovsetup.t" ? 1 : name == "users.t" ? 1 : 0);
  }
  EXPECT_EQ(bmtest::read_file(ctx / "users.tab.xml"), users);
  // A second start finds everything and writes nothing.
  const std::string wkst = bmtest::read_file(ctx / "wkst.tab.xml");
  bmtest::write_file(ctx / "wkst.tab.xml", wkst + " ");
  EXPECT_TRUE(first_start_create_tables({kDescriptions}).empty());
  EXPECT_EQ(bmtest::read_file(ctx / "wkst.tab.xml"), wkst + " ");
}

TEST(FirstStart, WhatCannotBeMadeIsNamedAndShownInOneBox) {
  struct Case {
    const char* label;
    bool descriptions;     // the installed description files are found
    bool data_dir_usable;  // the data directory can be written
    std::string reason;
  } cases[] = {
      {"no description files installed", false, true, "no description file in "},
      {"a data directory that cannot be written", true, false, "the data directory "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bmtest::ScopedContext ctx;
    bmtest::TempDir share;
    if (c.descriptions) {
      bmtest::make_dirs(share / "brindlemarch");
      for (const std::string& name : first_start_tables())
        bmtest::write_file(share / ("brindlemarch/" + name), bmtest::read_file(kDescriptions + name));
    }
    const std::string data = c.data_dir_usable ? ctx.dir() : ctx / "a file, not a folder";
    if (!c.data_dir_usable) bmtest::write_file(data, "x");
    ld_set(LogicalDir::kDirDAT, data);
    ld_set(LogicalDir::kDirMDD, ctx.dir());
    // Only the folders of XDG_DATA_DIRS: the test program's own tree has none.
    const char* saved = std::getenv("XDG_DATA_DIRS");
    const std::string saved_value = saved ? saved : "";
    setenv("XDG_DATA_DIRS", share.path().c_str(), 1);
    std::vector<platform::BoxRequest> boxes;
    platform::msgbox_set_answerer([&](const platform::BoxRequest& r) {
      boxes.push_back(r);
      return platform::BoxAnswer::kBoxOk;
    });
    first_start();
    platform::msgbox_set_answerer({});
    if (saved)
      setenv("XDG_DATA_DIRS", saved_value.c_str(), 1);
    else
      unsetenv("XDG_DATA_DIRS");

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("These configuration tables could not be created: users.t, wkst.t, printer.t", 0), 0u)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(c.reason), std::string::npos) << boxes[0].text;
    std::string log = bmtest::read_file(ctx / "plog.txt");
    for (const std::string& name : first_start_tables()) {
      EXPECT_NE(log.find("Cannot create the table " + name + ": " + c.reason), std::string::npos) << log;
      EXPECT_FALSE(bmtest::file_exists(data + "/" + name));
    }
  }
}
