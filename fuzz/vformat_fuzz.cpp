// Fuzzes the form description reader: any text is read or refused without harm; a read
// description keeps every list and section within its reservations, its items' texts within
// their pools, and pictures only inside the data directory (the picture folder, or a folder a
// prefix of theirs names), as bitmaps; the cache gives back what it holds.
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/logical_dirs.h"
#include "output/form_description.h"
#include "support/fuzz_support.h"

using namespace core;
using namespace output;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void check(const FormDescription& f) {
  require(f.tag == FormDescription::kMarker && f.mode == 9 && f.type == 'C');
  require(f.name.size() <= kFormNameMax);
  require(f.files.size() <= size_t(kFormMaxFiles));
  require(f.fonts.size() <= size_t(f.font_rows) || f.fonts.empty());
  require(f.colours.size() <= size_t(f.colour_rows) || f.colours.empty());
  require(f.brushes.size() <= size_t(f.brush_rows) || f.brushes.empty());
  require(f.pens.size() <= size_t(f.pen_rows) || f.pens.empty());
  require(f.bars.size() <= size_t(f.bar_rows) || f.bars.empty());
  require(f.pattern_pool_used <= f.pattern_pool_size);
  for (const FormBrush& b : f.brushes) require(b.pattern.size() <= kFormPatternMax);
  for (const auto& s : f.sections) {
    require(s && s->tag == FormSection::kMarker && s->item_capacity >= 1 && s->pool_size >= 1);
    require(s->items.size() <= size_t(s->item_capacity) && s->pool_used <= s->pool_size);
    require(s->name.size() <= kSectionNameMax && s->text.size() <= kSectionTextMax);
    for (const FormItem& i : s->items) {
      require(i.text.size() + i.second_text.size() < s->pool_size);
      require(i.table_name.size() <= kItemTableNameMax && i.field_name.size() <= kItemFieldNameMax);
      require(i.tag.size() <= kItemTagMax);
      require(i.value_kind >= ItemValueKind::kLogical && i.value_kind <= ItemValueKind::kText);
    }
  }
  // The root element is not passed on.
  require(f.version.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (bmfuzz::fresh_context(), true);
  (void)ready;
  static const std::string pictures = bmfuzz::scratch_dir() + "pictures/";
  std::filesystem::create_directories(pictures);
  ld_set(LogicalDir::kDirBMP, pictures);

  std::string_view text(reinterpret_cast<const char*>(data), size);
  FormHandle h = form_load(nullptr, "fuzz", text);
  if (FormDescription* f = form_get(h)) {
    check(*f);
    require(form_load(nullptr, "fuzz") == h && form_count() == 1);
    form_section(*f, "");
    form_release(h);
    require(form_get(h) == nullptr);
  }
  require(form_count() == 0);
  // Pictures land in the data directory (here the scratch folder) and nowhere else: in their
  // folder, or beside it under a prefix; a refused one leaves its line in the log.
  for (const auto& e : std::filesystem::directory_iterator(bmfuzz::scratch_dir())) {
    std::string name = e.path().filename().string();
    if (name == "pictures" || name == "plog.txt" || name == "plogprev.txt") continue;
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    require(e.is_regular_file() && (ext == ".bmp" || ext == ".dib"));
    std::filesystem::remove(e.path());
  }
  for (const auto& e : std::filesystem::directory_iterator(pictures)) {
    require(e.is_regular_file());
    std::filesystem::remove(e.path());
  }
  return 0;
}
