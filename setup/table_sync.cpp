// Reading setup tables again as other windows saved them, finding records again, and the
// boxes about records another window changed or deleted.
#include "setup/table_sync.h"

#include <QCoreApplication>

#include "app/text.h"
#include "setup/setup_dialog.h"
#include "store/table.h"

using namespace core;
using namespace store;

namespace setup {

namespace {
// The texts' context for the translation.
struct TableSync {
  Q_DECLARE_TR_FUNCTIONS(TableSync)
};

// Both sides of a key comparison must pass through here: "Lager  " and "LAGER" then both become
// "lager".
std::string compare_form(std::string_view text) {
  std::string s = txt_trim_right(text);
  txt_lower(s);
  return s;
}
}  // namespace

bool setup_sync(TableHandle t) {
  // Changes not yet saved would be lost by reading again; the next save merges them instead.
  if (!tb_valid(t) || tb_has_changes(t)) return false;
  // The current record's buffer survives this, so a dialog can put its values in the buffer, sync,
  // and then compare them with the record as it now stands on disk.
  return tb_refresh(t);
}

// The result is a copy, so it can still be compared after the table has been read again. Its
// length comes from the table, so the padding blanks count too.
std::string setup_record(TableHandle t, int n) {
  const char* r = tb_record(t, n);
  return r ? std::string(r, size_t(tb_record_length(t))) : std::string();
}

std::string setup_buffer(TableHandle t) { return std::string(tb_buffer(t)); }

int setup_find_record(TableHandle t, const std::string& bytes) {
  // Empty bytes are what setup_record gives for a missing record, so they find nothing.
  if (bytes.empty()) return 0;
  const size_t length = size_t(tb_record_length(t));
  // The whole record must match: one changed by another window in any field is not found here,
  // though setup_find_key still finds it if its key is the same.
  for (int n = 1; n <= tb_used(t); ++n)
    if (std::string_view(tb_record(t, n), length) == bytes) return n;
  return 0;
}

std::string setup_record_key(TableHandle t, const char* key_field, const char* record) {
  int index = tb_fieldindex(t, key_field);
  if (index < 0 || !record) return {};
  std::string key;
  tb_getfrom(t, index, record, key);
  return txt_trim_right(key);
}

int setup_find_key(TableHandle t, const char* key_field, const std::string& key) {
  int index = tb_fieldindex(t, key_field);
  if (index < 0) return 0;
  // An empty key is not refused; it finds the first record whose key field is blank.
  std::string wanted = compare_form(key), stored;
  for (int n = 1; n <= tb_used(t); ++n) {
    tb_getfrom(t, index, tb_record(t, n), stored);
    if (compare_form(stored) == wanted) return n;
  }
  return 0;
}

bool setup_ask_overwrite(const std::string& name) {
  // tr gets the text with %1 still in it, since that is the form the translation is looked up by;
  // the name is put in afterwards.
  return setup_question(
      setup_cp(TableSync::tr("Posten '%1' har ändrats i ett annat fönster sedan du öppnade den. "
                             "Vill du skriva över den ändringen med dina uppgifter? (Kan inte ångras)")
                   .arg(setup_qt(name))));
}

bool setup_ask_save_again(const std::string& name) {
  return setup_question(setup_cp(
      TableSync::tr("Posten '%1' har tagits bort i ett annat fönster sedan du öppnade den. Vill du spara den igen?")
          .arg(setup_qt(name))));
}

QString setup_changed_note(const std::string& name) {
  return TableSync::tr("Posten '%1' har ändrats i ett annat fönster sedan listan lästes.").arg(setup_qt(name));
}

void setup_tell_gone(const std::string& name) {
  setup_warning(setup_cp(
      TableSync::tr("Posten '%1' finns inte längre: den har tagits bort i ett annat fönster.").arg(setup_qt(name))));
}

}  // namespace setup
