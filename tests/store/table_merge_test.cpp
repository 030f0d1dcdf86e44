// Saving a table that another process saved meanwhile: this process's changes are applied
// to what the file holds then, so neither process loses a record, for both data formats.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>

#include "app/context.h"
#include "app/text.h"
#include "store/table.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace store;

namespace {

std::string description(char kind) {
  std::string d = bmtest::read_file(std::string(BM_TEST_DATA) + "/store/users.t");
  size_t p = d.find(">TYPE T");
  d[p + 6] = kind;
  return d;
}

// The IDs of the table's records, in order.
std::vector<std::string> ids(TableHandle t) {
  std::vector<std::string> out;
  for (TbResult r = tb_first(t); r == TbResult::kOk; r = tb_next(t))
    out.push_back(txt_trim_right(tb_get(t, "ID")) + "/" + txt_trim_right(tb_get(t, "INFO")));
  return out;
}

void add(TableHandle t, const std::string& id, const std::string& info = "") {
  EXPECT_EQ(tb_clear(t), TbResult::kOk);
  tb_set(t, "ID", id);
  tb_set(t, "INFO", info);
  if (tb_append(t) == TbResult::kFull) {
    tb_grow(t, 1);
    EXPECT_EQ(tb_append(t), TbResult::kOk);
  }
}

// The first record with that ID, made current; false when there is none.
bool go_to(TableHandle t, const std::string& id) {
  for (TbResult r = tb_first(t); r == TbResult::kOk; r = tb_next(t))
    if (txt_trim_right(tb_get(t, "ID")) == id) return true;
  return false;
}

void change(TableHandle t, const std::string& id, const std::string& info) {
  ASSERT_TRUE(go_to(t, id)) << id;
  tb_set(t, "INFO", info);
  ASSERT_EQ(tb_store(t), TbResult::kOk);
}

void remove(TableHandle t, const std::string& id) {
  ASSERT_TRUE(go_to(t, id)) << id;
  ASSERT_EQ(tb_delete(t), TbResult::kOk);
}

// Runs work in another process on the same data directory (its own copy of the tables).
void in_other_process(const std::function<void()>& work) {
  pid_t pid = fork();
  if (pid == 0) {
    work();
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

class TableMerge : public testing::TestWithParam<char> {
 protected:
  void SetUp() override {
    bmtest::write_file(ctx_ / "users.t", description(GetParam()));
    TableHandle t = tb_open("users.t");
    ASSERT_NE(t, nullptr);
    for (const char* id : {"anna", "bo", "cia"}) add(t, id);
    ASSERT_EQ(tb_save(t), 0);
    tb_close(t);
  }
  // The records as the file holds them, read afresh.
  std::vector<std::string> on_disk() {
    std::vector<std::string> out;
    in_other_process([&] {
      TableHandle t = tb_open("users.t");
      std::string all;
      for (const std::string& s : ids(t)) all += s + "\n";
      bmtest::write_file(ctx_ / "seen.txt", all);
    });
    std::string all = bmtest::read_file(ctx_ / "seen.txt");
    for (size_t p = 0; p < all.size();) {
      size_t e = all.find('\n', p);
      out.push_back(all.substr(p, e - p));
      p = e + 1;
    }
    return out;
  }
  bmtest::ScopedContext ctx_;
};

std::multiset<std::string> as_set(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

TEST_P(TableMerge, EachProcessKeepsTheOthersRecords) {
  TableHandle t = tb_open("users.t");
  add(t, "dan", "mine");
  change(t, "bo", "changed here");
  remove(t, "cia");
  in_other_process([] {
    TableHandle o = tb_open("users.t");
    add(o, "eva", "theirs");
    change(o, "anna", "changed there");
    ASSERT_EQ(tb_save(o), 0);
  });
  EXPECT_TRUE(tb_conflicting_changes(t).empty());
  ASSERT_EQ(tb_save(t), 0);
  std::multiset<std::string> want = {"anna/changed there", "bo/changed here", "eva/theirs", "dan/mine"};
  EXPECT_EQ(as_set(on_disk()), want);
  // The table now holds what the file holds, and the changed record kept its place.
  EXPECT_EQ(ids(t), on_disk());
  EXPECT_EQ(ids(t)[1], "bo/changed here");

  // A second save with nothing changed here keeps a later change of the other process.
  in_other_process([] {
    TableHandle o = tb_open("users.t");
    remove(o, "eva");
    ASSERT_EQ(tb_save(o), 0);
  });
  ASSERT_EQ(tb_save(t), 0);
  EXPECT_EQ(as_set(on_disk()), (std::multiset<std::string>{"anna/changed there", "bo/changed here", "dan/mine"}));
}

TEST_P(TableMerge, ARecordBothChangedIsNamedAndKeptInBothVersions) {
  TableHandle t = tb_open("users.t");
  change(t, "bo", "here");
  remove(t, "cia");
  in_other_process([] {
    TableHandle o = tb_open("users.t");
    change(o, "bo", "there");
    remove(o, "cia");
    ASSERT_EQ(tb_save(o), 0);
  });
  std::vector<std::string> conflicts = tb_conflicting_changes(t);
  ASSERT_EQ(conflicts.size(), 1u);  // the record bo as this process read it; cia is gone either way
  EXPECT_EQ(conflicts[0].substr(0, 8), "bo      ");
  ASSERT_EQ(tb_save(t), 0);
  EXPECT_EQ(as_set(on_disk()), (std::multiset<std::string>{"anna/", "bo/there", "bo/here"}));
}

TEST_P(TableMerge, RefreshReadsWhatAnotherProcessSaved) {
  TableHandle t = tb_open("users.t");
  EXPECT_FALSE(tb_refresh(t));  // nothing changed
  in_other_process([] {
    TableHandle o = tb_open("users.t");
    add(o, "eva");
    ASSERT_EQ(tb_save(o), 0);
  });
  EXPECT_TRUE(tb_refresh(t));
  EXPECT_EQ(ids(t), (std::vector<std::string>{"anna/", "bo/", "cia/", "eva/"}));
  EXPECT_FALSE(tb_refresh(t));
}

INSTANTIATE_TEST_SUITE_P(Formats, TableMerge, testing::Values('T', 'X'),
                         [](const testing::TestParamInfo<char>& i) { return i.param == 'T' ? "Tab" : "Xml"; });

}  // namespace
