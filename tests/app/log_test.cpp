// The program log: the line format and its bound, log blocks, rotation by size.
#include "app/log.h"

#include <gtest/gtest.h>

#include <regex>

#include "app/logical_dirs.h"
#include "tests/support/test_support.h"

using namespace core;

namespace {
// Checks the program log by writing through log_message or log_block and reading "plog.txt" back
// from a ScopedContext's folder. The context is made anew for each test or table case, so sizes
// and contents start from a known state. Time stamps differ from run to run and are matched by
// pattern, while everything else is compared exactly.
const std::regex kHead(R"(\d{6} \d{2}\.\d{2}\.\d{2}:tov :<)");
}

TEST(ProgramLog, LineFormat) {
  bmtest::ScopedContext ctx;
  log_message("vImport: 95");
  log_message("");
  std::string log = bmtest::read_file(ctx / "plog.txt");
  // regex_match has to cover the whole file, so this also proves that nothing but the two lines
  // was written and that an empty message still gets its own line.
  EXPECT_TRUE(std::regex_match(log, std::regex(R"(\d{6} \d{2}\.\d{2}\.\d{2}:tov :<vImport: 95>\n)"
                                               R"(\d{6} \d{2}\.\d{2}\.\d{2}:tov :<>\n)")))
      << log;
}

TEST(ProgramLog, LongMessagesAreCutTo511) {
  struct Case {
    size_t length;
    bool keeps_close;
  };
  // The head "YYMMDD HH.MM.SS:tov :<" has 22 characters, so 488 characters and ">" fit.
  const Case cases[] = {{600, false}, {489, false}, {488, true}, {10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    bmtest::ScopedContext ctx;
    log_message(std::string(c.length, 'm'));
    std::string log = bmtest::read_file(ctx / "plog.txt");
    ASSERT_FALSE(log.empty());
    ASSERT_EQ(log.back(), '\n');
    std::string line = log.substr(0, log.size() - 1);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_LE(line.size(), 511u);
    // match_continuous ties the match to the start of the line; without it a head further in would
    // pass.
    EXPECT_TRUE(std::regex_search(line, kHead, std::regex_constants::match_continuous));
    EXPECT_EQ(line.back() == '>', c.keeps_close);
    // With 489 characters the head and text fill 22 + 489 = 511, so the ">" is lost. With 488 the
    // ">" is character 511 and stays.
    if (c.length >= 489) {
      EXPECT_EQ(line.size(), 511u);
    }
  }
}

TEST(ProgramLog, Block) {
  bmtest::ScopedContext ctx;
  log_block("line one\nline two");
  std::string rule(38, '=');
  EXPECT_EQ(bmtest::read_file(ctx / "plog.txt"), rule + "\nline one\nline two\n" + rule + "\n");
}

TEST(ProgramLog, RotationPastOneMillionBytes) {
  struct Case {
    size_t size;
    bool rotates;
  };
  // The limit itself does not rotate; one byte more does.
  const Case cases[] = {{1000000, false}, {1000001, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    bmtest::ScopedContext ctx;
    std::string old(c.size, 'o');
    bmtest::write_file(ctx / "plog.txt", old);
    // An earlier "plogprev.txt" is put in place to show that rotation replaces it, and that it is
    // left alone otherwise.
    bmtest::write_file(ctx / "plogprev.txt", "older still");
    log_message("next");
    std::string now = bmtest::read_file(ctx / "plog.txt");
    if (c.rotates) {
      EXPECT_EQ(bmtest::read_file(ctx / "plogprev.txt"), old);
      EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{6} \d{2}\.\d{2}\.\d{2}:tov :<next>\n)"))) << now.size();
    } else {
      EXPECT_EQ(bmtest::read_file(ctx / "plogprev.txt"), "older still");
      // The added line is 28 bytes: 22 for the head, 4 for "next", then ">" and the line end.
      EXPECT_EQ(now.size(), c.size + 28);
      EXPECT_EQ(now.substr(0, c.size), old);
    }
  }
}

TEST(ProgramLog, BlockRotatesToo) {
  bmtest::ScopedContext ctx;
  bmtest::write_file(ctx / "plog.txt", std::string(1000001, 'o'));
  log_block("x");
  EXPECT_EQ(bmtest::read_file(ctx / "plogprev.txt").size(), 1000001u);
  std::string rule(38, '=');
  EXPECT_EQ(bmtest::read_file(ctx / "plog.txt"), rule + "\nx\n" + rule + "\n");
}

TEST(ProgramLog, UnwritableFolderLosesTheMessageQuietly) {
  bmtest::ScopedContext ctx;
  // The folder is never created, so the log cannot be opened; the call must still return normally
  // and must not make the folder's file.
  ASSERT_EQ(ld_set(LogicalDir::kDirMDD, ctx / "missing"), 0);
  log_message("lost");
  EXPECT_FALSE(bmtest::file_exists(ctx / "missing/plog.txt"));
}
