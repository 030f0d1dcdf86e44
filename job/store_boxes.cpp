// The boxes in which the programs show what the storage layer reports.
#include "job/store_boxes.h"

#include "platform/msgbox.h"
#include "store/store_report.h"

using namespace store;

namespace job {

namespace {
void notice(std::string caption, std::string text) {
  platform::BoxRequest r;
  r.caption = std::move(caption);
  r.text = std::move(text);
  r.buttons = platform::BoxButtons::Ok;
  r.icon = platform::BoxIcon::Exclamation;
  platform::msgbox_show(r);
}
}  // namespace

std::string save_retry_text(std::string_view path, int count, int retries) {
  std::string text = "An error occured for file " + std::string(path) + " during SaveTableOperation.";
  if (count - retries < 4) text += " Please try again.";
  return text;
}

void store_boxes_install() {
  StoreReporter r;
  r.table_error = [](int code) { notice("tb", "Felkod " + std::to_string(code)); };
  r.description_error = [](int number) { notice("scandata", "Error " + std::to_string(number)); };
  r.unknown_keyword = [](std::string_view argument) { notice({}, std::string(argument)); };
  r.retry_save = [](std::string_view path, int failures, int retries) {
    platform::BoxRequest box;
    box.caption = "File error";
    box.text = save_retry_text(path, failures, retries);
    box.buttons = platform::BoxButtons::RetryCancel;
    box.icon = platform::BoxIcon::Exclamation;
    return platform::msgbox_show(box) == platform::BoxAnswer::kBoxRetry;
  };
  store_set_reporter(std::move(r));
}

}  // namespace job
