// Fuzzes the table description reader: any ".t" text describes a table or is refused,
// within the bounds of its blocks, and the described table takes a record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "store/description_file.h"
#include "store/table_object.h"
#include "support/fuzz_support.h"

using namespace store;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// Description files belong to the installation: a declared capacity in the billions is
// refused by the allocation (a message box in the program), which the sanitizer's allocator
// reports as a crash instead. Such inputs say nothing about the reader and are skipped.
bool has_huge_number(const uint8_t* data, size_t size) {
  size_t run = 0;
  for (size_t i = 0; i < size; ++i) {
    run = (data[i] >= '0' && data[i] <= '9') ? run + 1 : 0;
    if (run > 7) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (bmfuzz::fresh_context(), true);
  (void)ready;
  if (has_huge_number(data, size)) return 0;
  const int tables_before = tb_count();
  std::string path = bmfuzz::write_scratch("fz.t", data, size);
  TableHandle t = tb_create();
  Table* object = tb_object(t);
  require(object != nullptr);
  if (tb_readdesc(object, path)) {
    require(object->indexes.size() <= size_t(kTbMaxIndexes));
    for (const auto& index : object->indexes) require(index.parts.size() <= size_t(kTbMaxKeyParts));
    for (const auto& d : object->descriptions) {
      require(d->field_count >= 0 && d->field_count <= d->field_capacity);
      require(d->fields.size() == size_t(d->field_count));
      require(d->label_used <= d->label_size);
      for (const auto& f : d->fields) require(f.offset >= 0 && f.width >= 0 && f.offset + f.width <= d->total_width);
    }
    // Very large declared layouts are refused by the allocation, not by a crash.
    if (object->record_length >= 0 && object->record_length < (1 << 20) && tb_allocbuffers(t) && tb_grow(t, 2) >= 2) {
      for (int i = 0; i < tb_fieldcount(t); ++i) tb_set(t, i, "12345678901234567890");
      require(tb_append(t) == TbResult::kOk);
      std::string value;
      for (int i = 0; i < tb_fieldcount(t); ++i) tb_get(t, i, value);
    }
  }
  tb_close(t);
  require(tb_count() == tables_before);
  return 0;
}
