// Rounding of the format codes: half away from zero on the value's decimal digits.
#include "engine/decimal_round.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

TEST(DecimalRound, HalvesGoAwayFromZeroOnTheDigitsAsWritten) {
  struct Case {
    double x;
    int decimals;
    const char* out;
  } cases[] = {
      {0.125, 2, "0.13"},    // half to even would give 0.12
      {2.5, 0, "3"},         // and 2
      {3.5, 0, "4"},         //
      {-2.5, 0, "-3"},       // away from zero on both sides
      {-0.125, 2, "-0.13"},  //
      {1.005, 2, "1.01"},    // the double lies below 1.005; the written digits decide
      {2.675, 2, "2.68"},    //
      {0.045, 2, "0.05"},    //
      {1.4999, 0, "1"},      // only the first dropped digit counts
      {0.12, 2, "0.12"},     // nothing to round
      {12.5, 3, "12.500"},   // decimals are filled with zeros
      {9.995, 2, "10.00"},   // a carry through every digit
      {99.5, 0, "100"},      //
      {-999.9995, 3, "-1000.000"},
      {1234567.125, 2, "1234567.13"},
      {0, 2, "0.00"},
      {7, 0, "7"},
      {1e15, 1, "1000000000000000.0"},
      {2.5, -1, "2.5"},  // negative decimals: up to six, zeros dropped
      {0.1234565, -1, "0.123457"},
      {3.0, -1, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " with " + std::to_string(c.decimals));
    std::string out = "stale";
    decimal_round_text(c.x, c.decimals, out);
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
