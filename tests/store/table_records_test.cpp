// Record moves and their codes, append/grow/delete, and the registry of open tables.
#include <gtest/gtest.h>

#include "app/context.h"
#include "store/table_object.h"
#include "tests/store/store_test_util.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace store;

using storetest::make_table;

namespace {
// A table of n records whose field K holds "1", "2", ...
TableHandle numbered(int n) {
  // K is three characters wide, so each record takes 3 bytes; the size check in GrowKeepsRecords
  // counts on that.
  TableHandle t = make_table({{"K", "C", "3", ""}});
  // The room has to be made first: a new table has capacity 0 and would answer the first append
  // with kFull.
  tb_grow(t, n);
  for (int i = 1; i <= n; ++i) {
    // An append stores what is in the record buffer, so each round empties the buffer before K is
    // set.
    EXPECT_EQ(tb_clear(t), TbResult::kOk);
    tb_set(t, 0, std::to_string(i));
    EXPECT_EQ(tb_append(t), TbResult::kOk);
  }
  return t;
}
}  // namespace

TEST(TableRecords, MovesOnAnEmptyTable) {
  bmtest::ScopedContext ctx;
  TableHandle t = make_table({{"K", "C", "3", ""}});
  struct Case {
    const char* name;
    // The six calls share one signature, so a single loop can run each of them on the empty table
    // and again on a null handle.
    TbResult (*move)(TableHandle);
    TbResult code;
  } cases[] = {
      {"first", tb_first, TbResult::kEmpty},    {"last", tb_last, TbResult::kEmpty},
      {"next", tb_next, TbResult::kEmpty},      {"reload", tb_reload, TbResult::kEmpty},
      {"store", tb_store, TbResult::kNoRecord}, {"delete", tb_delete, TbResult::kNoRecord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.move(t), c.code);
    EXPECT_EQ(c.move(nullptr), TbResult::kNotTable);
    // A refused call must not move the table: with no records, the current record number stays 0.
    EXPECT_EQ(tb_current(t), 0);
  }
  // capacity 0: full until grown
  EXPECT_EQ(tb_append(t), TbResult::kFull);
  EXPECT_EQ(tb_used(t), 0);
  // tb_grow returns the new capacity, here 0 used + 1 = 1. The first append fills that place and
  // the second is refused without changing the used count or the current record.
  EXPECT_EQ(tb_grow(t, 1), 1);
  EXPECT_EQ(tb_append(t), TbResult::kOk);
  EXPECT_EQ(tb_append(t), TbResult::kFull);
  EXPECT_EQ(tb_used(t), 1);
  EXPECT_EQ(tb_current(t), 1);
}

TEST(TableRecords, MovesAndCodes) {
  bmtest::ScopedContext ctx;
  // The steps share one table, so each starts from the state the previous one left and their order
  // matters.
  TableHandle t = numbered(3);
  struct Step {
    const char* op;
    int code;
    int current;
    // Checked apart from the current number because the two can differ: after "set2" record 2 is
    // current while the buffer still holds "3", and only "reload" brings in "2".
    const char* buffer;  // K of the record buffer afterwards
  } steps[] = {
      {"first", 0, 1, "1"},  {"next", 0, 2, "2"},
      {"next", 0, 3, "3"},   {"next", tb_code(TbResult::kNoRecord), 3, "3"},  // the last record stays in the buffer
      {"set0", 0, 3, "3"},   {"set4", 0, 3, "3"},
      {"set2", 2, 2, "3"},  // nothing loaded
      {"reload", 0, 2, "2"}, {"last", 0, 3, "3"},
      {"first", 0, 1, "1"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.op);
    std::string op = s.op;
    // tb_setcurrent returns a record number, not a TbResult, so only the other results go through
    // tb_code. The digit comes from the name: "set4" asks for record 4 of 3, gets 0, and record 3
    // stays current.
    int code = op == "first"    ? tb_code(tb_first(t))
               : op == "next"   ? tb_code(tb_next(t))
               : op == "last"   ? tb_code(tb_last(t))
               : op == "reload" ? tb_code(tb_reload(t))
                                : tb_setcurrent(t, op[3] - '0');
    EXPECT_EQ(code, s.code);
    EXPECT_EQ(tb_current(t), s.current);
    EXPECT_EQ(tb_get(t, 0), s.buffer);
  }
  EXPECT_EQ(tb_setcurrent(nullptr, 1), 0);
  EXPECT_EQ(tb_current(nullptr), 0);
}

TEST(TableRecords, ChangedBufferIsLostUnlessStored) {
  bmtest::ScopedContext ctx;
  TableHandle t = numbered(2);
  EXPECT_EQ(tb_first(t), TbResult::kOk);
  // tb_set touches the buffer only. The move to record 2 overwrites "x", so going back to record 1
  // shows the stored "1".
  tb_set(t, 0, "x");
  EXPECT_EQ(tb_next(t), TbResult::kOk);
  EXPECT_EQ(tb_first(t), TbResult::kOk);
  EXPECT_EQ(tb_get(t, 0), "1");
  tb_set(t, 0, "y");
  EXPECT_EQ(tb_store(t), TbResult::kOk);
  // Leaving record 1 and coming back forces a fresh load, so the "y" read below comes from the
  // table and not from the old buffer.
  EXPECT_EQ(tb_last(t), TbResult::kOk);
  EXPECT_EQ(tb_first(t), TbResult::kOk);
  EXPECT_EQ(tb_get(t, 0), "y");
}

TEST(TableRecords, Delete) {
  bmtest::ScopedContext ctx;
  struct Case {
    int current;
    const char* left;  // K of the records that remain
    // The records behind the deleted one move up and the number stays: deleting 1 of 3 leaves 1
    // current, now holding "2". Only when the last record goes does the number drop, from 3 to 2.
    int new_current;
  } cases[] = {{1, "23", 1}, {2, "13", 2}, {3, "12", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    TableHandle t = numbered(3);
    // This sets the number without loading the record, so the delete has to work from the current
    // number and not from the buffer.
    tb_setcurrent(t, c.current);
    EXPECT_EQ(tb_delete(t), TbResult::kOk);
    EXPECT_EQ(tb_used(t), 2);
    EXPECT_EQ(tb_current(t), c.new_current);
    std::string left;
    for (TbResult rc = tb_first(t); rc == TbResult::kOk; rc = tb_next(t)) left += tb_get(t, 0);
    EXPECT_EQ(left, c.left);
    tb_close(t);
  }
  TableHandle t = numbered(1);
  tb_setcurrent(t, 1);
  EXPECT_EQ(tb_delete(t), TbResult::kOk);
  // With the only record gone there is nothing left to point at, so the current number falls back
  // to 0.
  EXPECT_EQ(tb_current(t), 0);
  EXPECT_EQ(tb_first(t), TbResult::kEmpty);
}

TEST(TableRecords, GrowKeepsRecords) {
  bmtest::ScopedContext ctx;
  TableHandle t = numbered(2);
  EXPECT_EQ(tb_capacity(t), 2);
  // Growth counts from the records in use, not from the capacity: 2 + 0 stays 2, then 2 + 5 gives
  // 7.
  EXPECT_EQ(tb_grow(t, 0), 2);
  EXPECT_EQ(tb_grow(t, 5), 7);
  EXPECT_EQ(tb_grow(t, 5), 7);  // used + 5 still fits
  // The storage is the capacity times the record length, 7 * 3, plus two more bytes.
  EXPECT_EQ(tb_object(t)->records.size(), size_t(7 * 3 + 2));
  EXPECT_EQ(tb_last(t), TbResult::kOk);
  EXPECT_EQ(tb_get(t, 0), "2");
  EXPECT_EQ(tb_grow(nullptr, 1), 0);
}

TEST(TableRegistry, ListFindCloseAndRelease) {
  bmtest::ScopedContext ctx;
  TableHandle a = make_table({{"K", "C", "1", ""}}, "a");
  TableHandle b = make_table({{"K", "C", "1", ""}}, "b");
  TableHandle c = make_table({{"K", "C", "1", ""}}, "c");
  EXPECT_EQ(tb_object(a)->sequence, 1);
  EXPECT_EQ(tb_object(c)->sequence, 3);
  EXPECT_EQ(tb_tables(), (std::vector<TableHandle>{a, b, c}));
  EXPECT_EQ(tb_find("b.t"), b);
  // The lookup by path is exact about case, so "B.t" does not find "b.t".
  EXPECT_EQ(tb_find("B.t"), nullptr);
  EXPECT_EQ(tb_findname("c"), c);
  tb_closename("b");  // ".t" is added
  EXPECT_EQ(tb_find("b.t"), nullptr);
  EXPECT_EQ(tb_tables(), (std::vector<TableHandle>{a, c}));
  EXPECT_EQ(tb_count(), 2);
  // A handle no table was registered under (a number in use, another generation) is refused.
  TableHandle forged(a.number, a.generation + 100);
  EXPECT_EQ(tb_first(forged), TbResult::kNotTable);
  EXPECT_EQ(tb_fieldindex(forged, "K"), -1);
  tb_close(forged);  // refused
  // Closing by number alone would have taken table a with it; the generation has to match too.
  EXPECT_EQ(tb_count(), 2);
  EXPECT_TRUE(tb_valid(a));
  TableHandle d = make_table({{"K", "C", "1", ""}}, "d");
  // Table b is closed and two tables remain, yet d gets 4 and not 3.
  EXPECT_EQ(tb_object(d)->sequence, 4);  // the counter does not go back
  // Releasing the application state drops the open tables with it. The next app() starts with an
  // empty registry, and numbering begins at 1 again.
  app_release();
  app();
  EXPECT_EQ(tb_count(), 0);
  EXPECT_EQ(tb_object(make_table({{"K", "C", "1", ""}}, "e"))->sequence, 1);
}
