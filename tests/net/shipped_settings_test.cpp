// The installation settings file that ships with the program lists each bound with its
// default, commented out: what it says must be what the program does without it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/install_settings.h"
#include "net/http_client.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace net;

namespace {

// The shipped file with every commented "#Name=value" line made active.
std::string shipped_defaults_made_active() {
  std::istringstream in(bmtest::read_file(std::string(BM_SOURCE_DIR) + "/app/program/brindlemarch.conf"));
  std::string line, out;
  while (std::getline(in, line))
    if (line.size() > 1 && line[0] == '#' && line[1] != ' ' && line.find('=') != std::string::npos)
      out += line.substr(1) + "\n";
  return out;
}

struct Limits {
  JobBounds bounds;
  platform::HttpLimits http;
};

Limits limits_now() { return {install_job_bounds(), request_limits()}; }

TEST(ShippedSettings, TheCommentedDefaultsAreTheProgramsOwn) {
  Limits built_in, shipped;
  {
    bmtest::ScopedContext context;
    built_in = limits_now();
  }
  {
    bmtest::ScopedContext context;
    std::string active = shipped_defaults_made_active();
    ASSERT_NE(active.find("MaxJobUnpackedBytes=1G"), std::string::npos) << active;
    bmtest::write_file(context / "brindlemarch.conf", active);
    shipped = limits_now();
  }
  EXPECT_EQ(built_in.bounds.unpacked_bytes, int64_t(1) << 30);
  EXPECT_EQ(shipped.bounds.unpacked_bytes, built_in.bounds.unpacked_bytes);
  EXPECT_EQ(shipped.bounds.unpack_ratio, built_in.bounds.unpack_ratio);
  EXPECT_EQ(shipped.bounds.copies, built_in.bounds.copies);
  EXPECT_EQ(shipped.bounds.labels, built_in.bounds.labels);
  EXPECT_EQ(built_in.http.max_body_bytes, uint64_t(256) << 20);
  EXPECT_EQ(shipped.http.max_body_bytes, built_in.http.max_body_bytes);
  EXPECT_EQ(shipped.http.min_bytes_per_second, built_in.http.min_bytes_per_second);
  EXPECT_EQ(shipped.http.rate_window_seconds, built_in.http.rate_window_seconds);
  EXPECT_EQ(built_in.http.total_seconds, 600);
  EXPECT_EQ(shipped.http.total_seconds, built_in.http.total_seconds);
}

}  // namespace
