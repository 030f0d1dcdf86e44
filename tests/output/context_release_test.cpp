// The output side keeps its state in the context: releasing it forgets the form side's hooks,
// the component start and the PDF files printed into.
#include <gtest/gtest.h>

#include "app/context.h"
#include "output/form_render.h"
#include "output/paper_size.h"
#include "output/pdf_print.h"
#include "output/print_device.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace output;

namespace {

TEST(OutputContext, ReleaseResetsTheOutputState) {
  bmtest::ScopedContext ctx;
  fr_install_hooks();
  vpdf_library_set_state(2);
  EXPECT_FALSE(pdf_target_append(ctx / "a.pdf", false));
  EXPECT_TRUE(pdf_target_append(ctx / "a.pdf", false));
  ASSERT_NE(vprn_form_hooks().run_section, nullptr);

  app_release();
  app();
  EXPECT_EQ(vprn_form_hooks().run_section, nullptr);
  EXPECT_EQ(vprn_form_hooks().draw_item_text, nullptr);
  EXPECT_EQ(vpdf_library_state(), 0);
  EXPECT_FALSE(pdf_target_append(ctx / "a.pdf", false));
}

}  // namespace
