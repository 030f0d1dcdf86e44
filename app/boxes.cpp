// Standard boxes over the platform message box.
#include "app/boxes.h"

#include "app/text.h"
#include "platform/events.h"
#include "platform/msgbox.h"

namespace core {

// Both boxes fill a platform request and hand it to the same message box call; the question turns
// the answer into a bool, the notice drops it.
bool box_question(std::string_view text, bool default_yes) {
  platform::BoxRequest r;
  r.text = std::string(text);
  r.buttons = platform::BoxButtons::YesNo;
  r.icon = platform::BoxIcon::Question;
  r.default_answer = int(default_yes ? platform::BoxAnswer::kBoxYes : platform::BoxAnswer::kBoxNo);
  return platform::msgbox_show(r) == platform::BoxAnswer::kBoxYes;
}

void box_notice(std::string_view text, std::string_view appended) {
  platform::BoxRequest r;
  r.text = txt_copy(text, 255);
  // The limit covers the whole string: after a text of 250 characters, 5 of the appended ones fit.
  txt_append(r.text, 255, appended);
  r.icon = platform::BoxIcon::Exclamation;
  platform::msgbox_show(r);
}

void pump_one_message() { platform::ev_pump_one(); }

}  // namespace core
