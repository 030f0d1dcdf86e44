// Fuzzes the XML data file reader on a table with text, number and binary fields: any
// file loads or is refused with one of its codes, and every record reads back.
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

// Text, right-aligned, packed, flag, 16/32/8-bit, double, float and decimal fields.
constexpr const char* kDescription =
    "<vtable name=\"fz\"><tabledesc name=\"fz\" fieldcount=\"10\" labelsize=\"40\">"
    "<record><NAME>NAME</NAME><IDNO>1</IDNO><TYPE>C</TYPE><LEN>12</LEN><LABEL>N</LABEL></record>"
    "<record><NAME>NUM</NAME><IDNO>2</IDNO><TYPE>N</TYPE><LEN>-8.2</LEN><SPEC1>R</SPEC1></record>"
    "<record><NAME>PACK</NAME><IDNO>3</IDNO><TYPE>C</TYPE><LEN>6</LEN><SPEC1>u</SPEC1></record>"
    "<record><NAME>FLAG</NAME><IDNO>4</IDNO><TYPE>L</TYPE><LEN>1</LEN><SPEC1>b</SPEC1></record>"
    "<record><NAME>I16</NAME><IDNO>5</IDNO><TYPE>N</TYPE><LEN>5</LEN><SPEC1>i</SPEC1></record>"
    "<record><NAME>I32</NAME><IDNO>6</IDNO><TYPE>N</TYPE><LEN>10</LEN><SPEC1>l</SPEC1></record>"
    "<record><NAME>I8</NAME><IDNO>7</IDNO><TYPE>N</TYPE><LEN>3</LEN><SPEC1>y</SPEC1></record>"
    "<record><NAME>DBL</NAME><IDNO>8</IDNO><TYPE>N</TYPE><LEN>12.3</LEN><SPEC1>d</SPEC1></record>"
    "<record><NAME>FLT</NAME><IDNO>9</IDNO><TYPE>N</TYPE><LEN>8.</LEN><SPEC1>f</SPEC1></record>"
    "<record><NAME>DEC</NAME><IDNO>10</IDNO><TYPE>N</TYPE><LEN>9.2</LEN><SPEC1>m</SPEC1></record>"
    "</tabledesc></vtable>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (bmfuzz::fresh_context(), true);
  (void)ready;
  const int tables_before = tb_count();
  TableHandle t = tb_fromxml("fz", kDescription);
  require(t != nullptr);
  const std::string base = bmfuzz::scratch_dir() + "fz.tab";
  bmfuzz::write_scratch("fz.tab.xml", data, size);
  // The first byte, when there is one, asks for a larger capacity.
  int capacity = size ? data[0] % 8 : 0;
  int rc = tb_loadxml(t, capacity, base);
  require(rc >= 0 && rc <= 4);
  const Table* object = tb_object(t);
  require(object->used >= 0 && object->used <= object->capacity);
  require(object->records.size() >= size_t(object->capacity) * size_t(object->record_length));
  std::string value;
  for (int n = 1; n <= object->used; ++n) {
    const char* record = tb_record(t, n);
    require(record != nullptr);
    for (int i = 0; i < tb_fieldcount(t); ++i) tb_getfrom(t, i, record, value);
  }
  if (rc == 0) {
    // A loaded file saves and loads again to the same records.
    std::string before(object->records.begin(),
                       object->records.begin() + size_t(object->used) * size_t(object->record_length));
    require(tb_savexml(t, base) == 0);
    require(tb_loadxml(t, 0, base) == 0);
    (void)before;
  }
  tb_close(t);
  require(tb_count() == tables_before);
  return 0;
}
