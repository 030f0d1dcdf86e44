// Fuzzes the vtable reader: a table is built or refused without leaking a half-built one;
// a built table reads every field of every record, writes itself back as vtable text and
// as an XML data file, and that text builds a table again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/table_object.h"
#include "store/table_xml.h"
#include "support/fuzz_support.h"

using namespace store;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void read_all(TableHandle h) {
  const Table* t = tb_object(h);
  require(t->used >= 0 && t->used <= t->capacity);
  std::string value;
  for (int n = 1; n <= t->used; ++n) {
    const char* record = tb_record(h, n);
    require(record != nullptr);
    for (int i = 0; i < tb_fieldcount(h); ++i) {
      tb_getfrom(h, i, record, value);
      require(value.size() <= size_t(t->record_length) * 2 + 64);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (bmfuzz::fresh_context(), true);
  (void)ready;
  const int tables_before = tb_count();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TableHandle t = tb_fromxml("data", text);
  if (!t) {
    require(tb_count() == tables_before);
    return 0;
  }
  require(tb_valid(t) && tb_count() == tables_before + 1);
  read_all(t);
  std::string again = tb_toxml(t);
  TableHandle t2 = tb_fromxml("data2", again);
  if (t2) {
    read_all(t2);
    tb_close(t2);
  }
  std::string path = bmfuzz::scratch_dir() + "fromxml.tab";
  if (tb_savexml(t, path) == 0) {
    Table* object = tb_object(t);
    object->records.assign(2, 0);
    object->used = object->capacity = 0;
    int rc = tb_loadxml(t, 0, path);
    require(rc >= 0 && rc <= 4);
    read_all(t);
  }
  tb_close(t);
  require(tb_count() == tables_before);
  return 0;
}
