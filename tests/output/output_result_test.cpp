// The output side's results keep the numbers the program log and the exit status show.
#include "output/output_result.h"

#include <gtest/gtest.h>

#include "output/pdf_print.h"
#include "output/print_device.h"

using namespace output;

namespace {

TEST(OutputResult, TheDesignNumbers) {
  struct Case {
    OutputResult result;
    int code;
  } cases[] = {
      {OutputResult::kOk, 0},
      {OutputResult::kRefused, 1},
      {OutputResult::kNoDevice, 1101},
      {OutputResult::kNoForm, 1105},
      {OutputResult::kNoSection, 1106},
      {OutputResult::kBadSlot, 1108},
      {OutputResult::kNoItems, 1110},
      {OutputResult::kNotOpen, 1111},
      {OutputResult::kWriteFailed, 1112},
      {OutputResult::kTooFewRows, 1175},
      {OutputResult::kPdfNoComponent, 2752},
      {OutputResult::kPdfNoLock, 2753},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(result_code(c.result), c.code);
  }
  // The integer names of the callers that answer integers.
  EXPECT_EQ(kVprnNoDevice, 1101);
  EXPECT_EQ(kVprnNoForm, 1105);
  EXPECT_EQ(kVprnWriteFailed, 1112);
  EXPECT_EQ(kPdfNoComponent, 2752);
  EXPECT_EQ(kPdfNoLock, 2753);
}

}  // namespace
