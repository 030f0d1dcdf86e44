// Which values of a table are credentials that templates and forms never show.
#include "app/text.h"
#include "platform/secret.h"
#include "store/table_object.h"

using namespace core;

namespace store {

namespace {
// A login or password by its field name.
bool credential_name(std::string name) {
  txt_upper(name);
  return name == "LOGIN" || name.find("PASSWORD") != std::string::npos || name.find("PASSWD") != std::string::npos;
}
}  // namespace

bool tb_confidential(const Table* t, int index) {
  const FieldDescriptor* f = tb_field(t, index);
  if (!f) return false;
  if (t->from_description && credential_name(f->NAME)) return true;
  std::string value;
  tb_get(t, index, value);
  return platform::is_protected(value);
}

void tb_get_public(const Table* t, int index, std::string& out) {
  if (tb_confidential(t, index))
    out.clear();
  else
    tb_get(t, index, out);
}

std::string tb_get_public(const Table* t, int index) {
  std::string out;
  tb_get_public(t, index, out);
  return out;
}

}  // namespace store
