// A vformat document with every item kind, read by the form reader and printed by the
// section interpreter on the recording surface (the seed of the form printing fuzzer).
#include "tests/output/section_support.h"

using namespace store;
using namespace output;

namespace {

class SectionVformat : public secttest::FormFixture {};

TEST_F(SectionVformat, EveryItemKindPrints) {
  std::string text = bmtest::read_file(std::string(BM_SOURCE_DIR) + "/fuzz/corpus/form_sections/items");
  FormHandle h = form_load(nullptr, "items", text);
  FormDescription* f = form_get(h);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->sections.size(), 4u);
  // The form's table is the customer table under the name the form gives it.
  TableHandle data = tb_fromxml("data", secttest::customers(secttest::record("Anna", "12.5", 1, 3, "4006381333931")));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(tb_first(data), TbResult::kOk);
  form_open_tables(*f);
  platform::RecordingDC& dc = on_surface(60, 80);
  fr_make_objects(*f, dc);
  device_.form = h;
  device_.paper.section_names[0] = "HEAD";
  device_.paper.section_names[3] = "FOOT";
  run_main();
  sect_endlabel(device_, 1);
  std::string all = dc.joined();
  for (const char* want : {"Name ANNA", "12.50", "yesA", "Head", "Foot Anna", "*Total*", " 1\n"}) {
    SCOPED_TRACE(want);
    EXPECT_NE(all.find(want), std::string::npos) << all;
  }
  EXPECT_EQ(all.find(" no\n"), std::string::npos);
  // Shapes, the EAN drawn in its cell, and the page the NEWPAGE of the called section ended.
  for (const char* kind : {"rectangle ", "ellipse ", "polygon ", "line_to ", "draw_text"}) {
    SCOPED_TRACE(kind);
    EXPECT_NE(all.find(kind), std::string::npos);
  }
  EXPECT_GE(dc.pages_ended(), 1);
  fr_delete_objects(*f, &dc);
  device_.form = nullptr;
  form_release(h);
}

}  // namespace
