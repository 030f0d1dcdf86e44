// Fuzzes the form description reader: any vformat text is read into a description or
// refused, and the registry holds no more descriptions afterwards than before.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "output/form_description.h"
#include "support/fuzz_support.h"

using namespace output;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (bmfuzz::fresh_context(), true);
  (void)ready;
  const size_t before = form_count();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FormHandle form = form_load(nullptr, "fz", text);
  if (form) {
    require(form_get(form) != nullptr);
    require(form_find("fz") == form);
    form_release(form);
  }
  require(form_count() == before);
  return 0;
}
