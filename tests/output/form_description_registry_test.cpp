// Form description registry: the cache by name, the tree and its release, the tables a
// description reads from, and the load at device open.
#include <gtest/gtest.h>

#include <string>

#include "app/context.h"
#include "app/text.h"
#include "output/form_description.h"
#include "output/print_device.h"
#include "store/table.h"
#include "store/table_xml.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace store;
using namespace output;

namespace {

const char* const kSmall =
    "<vformat><form name=\"MAIN\" rows=\"1\" size=\"9\"><formitem><label>x</label></formitem>"
    "</form></vformat>";

class FormRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { form_releaseall(); }
  bmtest::ScopedContext ctx_;
};

TEST_F(FormRegistryTest, CacheByName) {
  FormHandle a = form_load(nullptr, "invoice", kSmall);
  ASSERT_NE(form_get(a), nullptr);
  EXPECT_EQ(form_get(a)->tag, FormDescription::kMarker);
  EXPECT_EQ(form_count(), 1u);
  // The same name answers the cached description without reading the new text.
  EXPECT_EQ(form_load(nullptr, "invoice", "<broken"), a);
  EXPECT_EQ(form_load(nullptr, "invoice"), a);
  EXPECT_EQ(form_find("invoice"), a);
  EXPECT_EQ(form_find("INVOICE"), nullptr);
  // Without text only the cache answers.
  EXPECT_EQ(form_load(nullptr, "other"), nullptr);
  // A failed read leaves nothing registered.
  EXPECT_EQ(form_load(nullptr, "broken", "<vformat><font></font><font></font></vformat>"), nullptr);
  EXPECT_EQ(form_find("broken"), nullptr);
  EXPECT_EQ(form_count(), 1u);
  // An empty text is a failed read too.
  EXPECT_EQ(form_load(nullptr, "empty", ""), nullptr);
  EXPECT_EQ(form_count(), 1u);
}

TEST_F(FormRegistryTest, TreeAndRelease) {
  FormHandle a = form_load(nullptr, "a", kSmall);
  FormHandle b = form_load(nullptr, "b", kSmall);
  FormHandle c = form_load(nullptr, "c", kSmall);
  ASSERT_TRUE(a && b && c);
  FormHandle b1 = form_load(b, "b1", kSmall);
  FormHandle b2 = form_load(b, "b2", kSmall);
  FormHandle b11 = form_load(b1, "b11", kSmall);
  ASSERT_TRUE(b1 && b2 && b11);
  EXPECT_EQ(form_count(), 6u);
  EXPECT_EQ(form_get(b1)->parent, b);
  // b's children in the order linked: b1 first and last b2, one after the other.
  EXPECT_EQ(form_children(b), (std::vector<FormHandle>{b1, b2}));
  EXPECT_EQ(form_children(b1), (std::vector<FormHandle>{b11}));
  // Found depth first from anywhere in the tree.
  EXPECT_EQ(form_find("b11"), b11);
  EXPECT_EQ(form_load(nullptr, "b2", kSmall), b2);

  // Releasing a description takes its children with it and closes the gap.
  form_release(b);
  EXPECT_EQ(form_count(), 2u);
  EXPECT_EQ(form_children(nullptr), (std::vector<FormHandle>{a, c}));
  EXPECT_EQ(form_find("b11"), nullptr);
  form_release(a);
  EXPECT_EQ(form_children(nullptr), (std::vector<FormHandle>{c}));
  EXPECT_EQ(form_find("c"), c);
  form_releaseall();
  EXPECT_EQ(form_count(), 0u);
  // A handle that names no description is refused.
  FormHandle stray(99, 7);
  form_release(stray);
  EXPECT_EQ(form_load(stray, "under stray", kSmall), nullptr);
  EXPECT_EQ(form_count(), 0u);
}

TEST_F(FormRegistryTest, ReleasedDescriptionsAreLookupMisses) {
  FormHandle a = form_load(nullptr, "a", kSmall);
  FormHandle a1 = form_load(a, "a1", kSmall);
  ASSERT_NE(form_get(a1), nullptr);
  form_release(a);
  // The handles of the description and of its children find nothing, and a release through
  // them changes nothing.
  EXPECT_EQ(form_get(a), nullptr);
  EXPECT_EQ(form_get(a1), nullptr);
  EXPECT_TRUE(form_children(a).empty());
  FormHandle again = form_load(nullptr, "a", kSmall);
  ASSERT_NE(form_get(again), nullptr);
  EXPECT_NE(again, a);
  form_release(a);
  form_release(a1);
  EXPECT_EQ(form_find("a"), again);
  EXPECT_EQ(form_count(), 1u);
  // Nor does a stale handle find anything below a parent that came back.
  EXPECT_EQ(form_load(a, "under a gone", kSmall), nullptr);
  EXPECT_EQ(form_get(a), nullptr);
}

TEST_F(FormRegistryTest, ContextReleaseFreesTheDescriptions) {
  ASSERT_NE(form_load(nullptr, "kept", kSmall), nullptr);
  app_release();
  EXPECT_EQ(form_count(), 0u);
  EXPECT_EQ(form_find("kept"), nullptr);
}

class FormTablesTest : public FormRegistryTest {
 protected:
  void SetUp() override {
    std::string data = std::string(BM_TEST_DATA) + "/forms/";
    bmtest::write_file(ctx_ / "cust.t", bmtest::read_file(data + "cust.t"));
    bmtest::write_file(ctx_ / "cust.tab.xml", bmtest::read_file(data + "cust.tab.xml"));
  }
  // The job's data table: built from a vtable, records only in memory.
  static TableHandle job_table() {
    return tb_fromxml("data",
                      "<vtable name=\"data\"><tabledesc name=\"data\" fieldcount=\"1\" labelsize=\"7\">"
                      "<record><NAME>AMOUNT</NAME><IDNO>1</IDNO><TYPE>N</TYPE><LEN>8</LEN><LABEL>Amount</LABEL>"
                      "</record></tabledesc><tabledata name=\"data\" recordcount=\"2\"><record><AMOUNT>12.50</AMOUNT>"
                      "</record><record><AMOUNT>7</AMOUNT></record></tabledata></vtable>");
  }
};

TEST_F(FormTablesTest, OpenTables) {
  TableHandle data = job_table();
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(tb_used(data), 2);
  FormDescription* f =
      form_get(form_load(nullptr, "tables",
                         "<vformat><files><filesitem><name>cust</name></filesitem>"
                         "<filesitem><name>data</name></filesitem><filesitem><name>missing</name></filesitem>"
                         "<filesitem><name></name></filesitem></files></vformat>"));
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->files.size(), 4u);
  form_open_tables(*f);

  TableHandle cust = f->files[0].table;
  ASSERT_NE(cust, nullptr);
  EXPECT_EQ(tb_used(cust), 2);
  ASSERT_EQ(tb_first(cust), TbResult::kOk);
  EXPECT_EQ(txt_trim_right(tb_get(cust, "NAME")), "Ada");

  // The job's table is used as it stands: its records are those the job brought.
  EXPECT_EQ(f->files[1].table, data);
  EXPECT_EQ(tb_used(data), 2);
  ASSERT_EQ(tb_first(data), TbResult::kOk);
  EXPECT_EQ(txt_trim_right(tb_get(data, "AMOUNT")), "12.50");

  EXPECT_EQ(f->files[2].table, nullptr);
  EXPECT_EQ(f->files[3].table, nullptr);

  struct Case {
    const char* name;
    TableHandle table;
  };
  const Case cases[] = {
      {"cust", cust},       {"cust.t", cust}, {"DAT:forms/cust.tab", cust}, {"/x/y/data.xml", data}, {"CUST", nullptr},
      {"missing", nullptr}, {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(form_table(*f, c.name), c.table);
  }

  // The job closes its table by name; the description no longer hands it out, and the next
  // open finds the table the next job part brings.
  tb_closename("data");
  EXPECT_EQ(form_table(*f, "data"), nullptr);
  TableHandle again = job_table();
  ASSERT_NE(again, nullptr);
  form_open_tables(*f);
  EXPECT_EQ(form_table(*f, "data"), again);
  EXPECT_EQ(form_table(*f, "cust"), cust);  // kept open
}

TEST_F(FormTablesTest, LoadAtDeviceOpen) {
  job_table();
  std::string text =
      "<vformat><files><filesitem><name>data</name></filesitem></files>"
      "<form name=\"MAIN\" rows=\"1\" size=\"20\"><formitem><type>D</type><fieldname>AMOUNT</fieldname>"
      "<label></label></formitem></form></vformat>";
  struct Case {
    const char* name;
    uint32_t flags;
    const char* source;
    std::string form_text;
    int result;
  };
  const Case cases[] = {
      {"form text read under the source name", kDevFormText, "invoice", text, 0},
      {"the same name again reuses it", kDevFormText, "invoice", "<other/>", 0},
      {"without form text the cache answers", 0, "invoice", "", 0},
      {"without form text nothing else", 0, "unknown", text, kVprnNoForm},
      {"form text that cannot be read", kDevFormText, "bad", "<vformat><pen></pen><font></font></vformat>",
       kVprnNoForm},
  };
  FormHandle first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintDevice d;
    d.device_flags = c.flags;
    d.source_name = c.source;
    d.form_text = c.form_text;
    EXPECT_EQ(result_code(form_device_load(d)), c.result);
    if (c.result != 0) {
      EXPECT_EQ(d.form, nullptr);
      continue;
    }
    ASSERT_NE(d.form, nullptr);
    if (!first) first = d.form;
    EXPECT_EQ(d.form, first);
    EXPECT_EQ(form_table(*form_get(d.form), "data"), tb_find("data.t"));
    ASSERT_NE(form_section(*form_get(d.form), "MAIN"), nullptr);
  }
  EXPECT_EQ(form_count(), 1u);
}

TEST_F(FormRegistryTest, DevicesShareADescriptionUntilTheLastLetsGo) {
  PrintDevice a, b, c;
  for (PrintDevice* d : {&a, &b}) {
    d->device_flags = kDevFormText;
    d->source_name = "shared";
    d->form_text = kSmall;
    ASSERT_EQ(result_code(form_device_load(*d)), 0);
  }
  ASSERT_EQ(a.form, b.form);
  ASSERT_EQ(result_code(form_device_load(a)), 0);  // a second open of the same device holds it once
  EXPECT_EQ(form_get(a.form)->users, 2);
  form_device_release(a);
  EXPECT_EQ(a.form, nullptr);
  EXPECT_EQ(form_find("shared"), b.form);  // still held by b
  form_device_release(b);
  EXPECT_EQ(form_find("shared"), nullptr);
  EXPECT_EQ(form_count(), 0u);
  form_device_release(c);  // no form: nothing happens

  // A description released by other means is not released twice through a device.
  c.device_flags = kDevFormText;
  c.source_name = "gone";
  c.form_text = kSmall;
  ASSERT_EQ(result_code(form_device_load(c)), 0);
  form_releaseall();
  form_device_release(c);
  EXPECT_EQ(c.form, nullptr);

  // A device whose description went another way holds a handle that finds nothing.
  ASSERT_EQ(result_code(form_device_load(c)), 0);
  FormHandle held = c.form;
  form_releaseall();
  EXPECT_EQ(form_get(held), nullptr);
  form_device_release(c);
  EXPECT_EQ(c.form, nullptr);
  EXPECT_EQ(form_count(), 0u);
}

}  // namespace
