// Table handles: a handle of a closed table finds nothing, even once a newer table has its
// number, and every function answers for it as for an invalid table.
#include <gtest/gtest.h>

#include "app/context.h"
#include "store/table.h"
#include "store/table_xml.h"
#include "tests/store/store_test_util.h"
#include "tests/support/test_support.h"

using namespace store;

using storetest::make_table;

namespace {
// Every answer a function gives for a table that is not there.
void expect_miss(TableHandle t) {
  EXPECT_FALSE(tb_valid(t));
  EXPECT_EQ(tb_first(t), TbResult::kNotTable);
  EXPECT_EQ(tb_last(t), TbResult::kNotTable);
  EXPECT_EQ(tb_next(t), TbResult::kNotTable);
  EXPECT_EQ(tb_reload(t), TbResult::kNotTable);
  EXPECT_EQ(tb_store(t), TbResult::kNotTable);
  EXPECT_EQ(tb_append(t), TbResult::kNotTable);
  EXPECT_EQ(tb_delete(t), TbResult::kNotTable);
  EXPECT_EQ(tb_clear(t), TbResult::kNotTable);
  EXPECT_EQ(tb_save(t), tb_code(TbResult::kNotTable));
  EXPECT_EQ(tb_savexml(t, "x"), tb_code(TbResult::kNotTable));
  EXPECT_EQ(tb_loadxml(t, 0, "x"), tb_code(TbResult::kNotTable));
  EXPECT_EQ(tb_setcurrent(t, 1), 0);
  EXPECT_EQ(tb_current(t), 0);
  EXPECT_EQ(tb_used(t), 0);
  EXPECT_EQ(tb_capacity(t), 0);
  EXPECT_EQ(tb_grow(t, 1), 0);
  EXPECT_EQ(tb_allocbuffers(t), 0);
  EXPECT_EQ(tb_record(t, 1), nullptr);
  EXPECT_EQ(tb_fieldindex(t, "K"), -1);
  EXPECT_EQ(tb_fieldcount(t), 0);
  EXPECT_EQ(tb_fieldlen(t, 0), 0);
  EXPECT_EQ(tb_fieldtype(t, 0), 0);
  EXPECT_EQ(tb_field(t, 0), nullptr);
  EXPECT_EQ(tb_get(t, 0), "");
  EXPECT_EQ(tb_get(t, "K"), "");
  EXPECT_EQ(tb_getint(t, 0), 0);
  EXPECT_FALSE(tb_confidential(t, 0));
  EXPECT_EQ(tb_get_public(t, 0), "");
  EXPECT_EQ(tb_adddesc(t, "d", 1, 2), nullptr);
  EXPECT_EQ(tb_datapath(t), "");
  EXPECT_EQ(tb_toxml(t), "");
  EXPECT_FALSE(tb_refresh(t));
  EXPECT_TRUE(tb_conflicting_changes(t).empty());
  EXPECT_EQ(tb_name(t), "");
  EXPECT_EQ(tb_kind(t), 0);
  EXPECT_EQ(tb_record_length(t), 0);
  EXPECT_TRUE(tb_buffer(t).empty());
  EXPECT_FALSE(tb_has_changes(t));
  EXPECT_FALSE(tb_read_only(t));
  tb_set(t, 0, "x");  // nothing happens
  tb_set_read_only(t, true);
  EXPECT_FALSE(tb_read_only(t));
}
}  // namespace

TEST(TableHandles, ClosedTableIsAMissAfterANewTableTookItsNumber) {
  bmtest::ScopedContext ctx;
  TableHandle old = make_table({{"K", "C", "3", ""}}, "old");
  tb_set(old, 0, "abc");
  ASSERT_EQ(tb_append(old), TbResult::kFull);  // no capacity yet
  ASSERT_EQ(tb_grow(old, 1), 1);
  ASSERT_EQ(tb_append(old), TbResult::kOk);
  tb_close(old);
  expect_miss(old);

  // Numbers go round: tables are opened and closed until a new one has the closed one's number.
  TableHandle reused;
  for (int i = 0; i < 0x10000 && !reused; ++i) {
    TableHandle h = tb_create();
    ASSERT_TRUE(h);
    if (h.number == old.number)
      reused = h;
    else
      tb_close(h);
  }
  ASSERT_TRUE(reused);
  EXPECT_NE(reused, old);
  EXPECT_TRUE(tb_valid(reused));
  expect_miss(old);
  tb_close(old);  // a second close of the old table leaves the new one alone
  EXPECT_TRUE(tb_valid(reused));
  EXPECT_EQ(tb_count(), 1);
  EXPECT_EQ(tb_tables(), std::vector<TableHandle>{reused});
}

TEST(TableHandles, EmptyForgedAndClosedByNameOrAllAreMisses) {
  bmtest::ScopedContext ctx;
  expect_miss(TableHandle());
  expect_miss(nullptr);
  TableHandle a = make_table({{"K", "C", "1", ""}}, "a");
  TableHandle b = make_table({{"K", "C", "1", ""}}, "b");
  expect_miss(TableHandle(a.number, a.generation + 1));
  expect_miss(TableHandle(b.number + 100, b.generation));
  tb_closename("a");
  expect_miss(a);
  EXPECT_TRUE(tb_valid(b));
  tb_closeall();
  expect_miss(b);
  TableHandle c = make_table({{"K", "C", "1", ""}}, "c");
  tb_init();
  expect_miss(c);
  EXPECT_EQ(tb_count(), 0);
  // Numbers and generations go on after tb_init: an earlier handle never names a new table.
  TableHandle d = make_table({{"K", "C", "1", ""}}, "d");
  EXPECT_NE(d, a);
  EXPECT_NE(d, b);
  EXPECT_NE(d, c);
  expect_miss(a);
  expect_miss(c);
}

// A handle kept from a released context names nothing in the next one, although its table
// registry starts again from the first number.
TEST(TableHandles, AHandleOfAReleasedContextIsAMiss) {
  TableHandle kept;
  {
    bmtest::ScopedContext ctx;
    kept = make_table({{"K", "C", "1", ""}}, "kept");
    ASSERT_TRUE(tb_valid(kept));
  }
  bmtest::ScopedContext ctx;
  TableHandle fresh = make_table({{"K", "C", "1", ""}}, "kept");
  EXPECT_EQ(fresh.number, kept.number);
  expect_miss(kept);
  EXPECT_TRUE(tb_valid(fresh));
}
