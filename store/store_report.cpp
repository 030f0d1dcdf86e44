// The reporter of the storage layer, kept in the context.
#include "store/store_report.h"

#include "app/context.h"
#include "store/table.h"

using namespace core;

namespace store {

namespace {
struct ReportState : ContextState {
  StoreReporter reporter;
};

const StoreReporter& reporter() { return app().state<ReportState>().reporter; }
}  // namespace

void store_set_reporter(StoreReporter reporter) { app().state<ReportState>().reporter = std::move(reporter); }

void tb_error(TbResult code) {
  if (const auto& report = reporter().table_error) report(tb_code(code));
}

void store_report_description_error(int number) {
  if (const auto& report = reporter().description_error) report(number);
}

void store_report_unknown_keyword(std::string_view argument) {
  if (const auto& report = reporter().unknown_keyword) report(argument);
}

bool store_ask_retry_save(std::string_view path, int failures, int retries) {
  const auto& ask = reporter().retry_save;
  return ask && ask(path, failures, retries);
}

}  // namespace store
