// The storage layer shows no box: what it has to tell the user, and its one question (whether
// a save that cannot have its file's lock should wait again), go to the reporter that the
// program using it installs in the context (job/store_boxes.h: the boxes). Without a reporter
// nothing is shown and such a save gives up.
#pragma once
#include <functional>
#include <string_view>

namespace store {

struct StoreReporter {
  // A table operation failed with this code (a TableCode: TbResult::kNoMemory, TbResult::kSaveOpen, ...).
  std::function<void(int code)> table_error;
  // A block of a description file could not be read whole (99 a RECORD row, 88 an INDEX row).
  std::function<void(int number)> description_error;
  // A keyword of a description file that the reader does not know: the text after it.
  std::function<void(std::string_view argument)> unknown_keyword;
  // The save of path (as the caller named it) had no lock after failures tries, retries of
  // them waited for; true to try again.
  std::function<bool(std::string_view path, int failures, int retries)> retry_save;
};

void store_set_reporter(StoreReporter reporter);

// What the storage layer calls.
void store_report_description_error(int number);
void store_report_unknown_keyword(std::string_view argument);
bool store_ask_retry_save(std::string_view path, int failures, int retries);

}  // namespace store
