// Fuzzes the template language: any template merges against a fixed data table (text,
// number, packed decimal and flag fields, three records) and "vsys" within the capacity,
// and leaves the tables as consistent as it found them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/template.h"
#include "store/table_object.h"
#include "store/table_xml.h"
#include "support/fuzz_support.h"

using namespace store;
using namespace engine;

namespace {

// Merges one fuzzed template per call into tables that the first call builds from kData and kVsys.
// The input's first byte selects the language and the output capacity, and the remaining bytes are
// the template text. The data table is kept in g_data and reused by later inputs, so after each
// merge its record count and position are checked again. A condition that fails ends in abort,
// which the fuzzer reports as a crash.
void require(bool condition) {
  if (!condition) std::abort();
}

// The records are uneven on purpose of coverage: the second has no OK and the third has only TEXT,
// so merges also meet absent values. The blank after \xF6 ends that hex escape; a letter from a to
// f placed there would be read as part of it.
constexpr const char* kData =
    "<vtable name=\"data\"><tabledesc name=\"d\" fieldcount=\"5\" labelsize=\"40\">"
    "<record><NAME>vuser</NAME><IDNO>1</IDNO><TYPE>C</TYPE><LEN>10</LEN><LABEL>vuser</LABEL></record>"
    "<record><NAME>TEXT</NAME><IDNO>2</IDNO><TYPE>C</TYPE><LEN>30</LEN><LABEL>TEXT</LABEL></record>"
    "<record><NAME>QTY</NAME><IDNO>3</IDNO><TYPE>N</TYPE><LEN>5</LEN><LABEL>QTY</LABEL></record>"
    "<record><NAME>PRICE</NAME><IDNO>4</IDNO><TYPE>N</TYPE><LEN>9.2</LEN><SPEC1>m</SPEC1><LABEL>PRICE</LABEL>"
    "</record>"
    "<record><NAME>OK</NAME><IDNO>5</IDNO><TYPE>L</TYPE><LEN>1</LEN><SPEC1>b</SPEC1><LABEL>OK</LABEL></record>"
    "</tabledesc><tabledata name=\"data\" recordcount=\"3\">"
    "<record><vuser>bob</vuser><TEXT>Main &amp; Co &lt;br&gt;x</TEXT><QTY>3</QTY><PRICE>-12.5</PRICE><OK>1</OK>"
    "</record>"
    "<record><vuser>bob</vuser><TEXT>1234567890123</TEXT><QTY>12</QTY><PRICE>1e3</PRICE></record>"
    "<record><TEXT>\xE5\xE4\xF6 end</TEXT></record>"
    "</tabledata></vtable>";

constexpr const char* kVsys =
    "<vtable name=\"vsys\"><tabledesc name=\"sys\" fieldcount=\"2\" labelsize=\"9\">"
    "<record><NAME>LHX</NAME><IDNO>1</IDNO><TYPE>N</TYPE><LEN>4</LEN><LABEL>LHX</LABEL></record>"
    "<record><NAME>PAGE</NAME><IDNO>2</IDNO><TYPE>N</TYPE><LEN>4</LEN><LABEL>PAGE</LABEL></record>"
    "</tabledesc></vtable>";

TableHandle g_data = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    bmfuzz::fresh_context();
    g_data = tb_fromxml("data", kData);
    require(g_data && tb_fromxml("vsys", kVsys));
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  static constexpr const char* kLanguages[] = {"", "SE", "en", "ZPL"};
  static constexpr size_t kCapacities[] = {64000, 100, 7, 0};
  const char* language = kLanguages[data[0] & 3];
  // Bits 2 and 3 are used here, bits 0 and 1 above: a first byte of 6 gives language index 2,
  // "en", and capacity index 1, 100.
  const size_t capacity = kCapacities[(data[0] >> 2) & 3];
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  (void)tb_last(g_data);
  std::string out;
  tpl_merge("data", language, text, out, capacity);
  require(out.size() <= capacity);
  const Table* data_table = tb_object(g_data);
  // A merge may move the current record, so 0 to 3 is accepted, but it may not add or drop
  // records.
  require(data_table && data_table->used == 3 && data_table->current >= 0 && data_table->current <= 3);
  return 0;
}
