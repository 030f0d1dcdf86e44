// An installation for the configuration tests: the demo description files with records
// written as XML data files into a fresh data directory, then opened as a job start does.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "job/config_tables.h"
#include "output/print_device.h"
#include "store/table.h"
#include "tests/support/installation.h"
#include "tests/support/test_support.h"

namespace bmtest {

class Installation {
 public:
  // Writes the description file of table (from the demo installation) and its records.
  void table(const std::string& name, const std::vector<Row>& rows) { install_table(ctx_.dir(), name, rows); }
  // Loads the definitions and opens the tables, as a job start does.
  void start() {
    job::config_load_definitions();
    job::config_open_tables();
  }
  ~Installation() { output::vprn_destroyall(); }
  const ScopedContext& ctx() const { return ctx_; }
  std::string log() const { return file_exists(ctx_ / "plog.txt") ? read_file(ctx_ / "plog.txt") : std::string(); }

 private:
  ScopedContext ctx_;
};

}  // namespace bmtest
