// Message boxes: the scripted and headless ways here, the shown box in the Qt module.
#include "platform/msgbox.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/events.h"
#include "platform/gui_backend.h"
#include "platform/platform_state.h"
#include "platform/text_utf8.h"

namespace platform {
namespace {
// Installed by the program before its context exists, or by a test around its calls: they
// stay for the process, through any release of the context.
struct BoxHooks {
  BoxAnswerer answerer;
  std::function<void(const std::string&)> sink;
};
BoxHooks& hooks() {
  static auto* h = new BoxHooks();
  return *h;
}

// The answer script of the environment is the run's: read at the first box after a reset.
struct BoxScript : PlatformState {
  bool loaded = false;
  std::vector<std::optional<BoxAnswer>> answers;  // none: the default answer
  size_t next = 0;
};

std::optional<BoxAnswer> answer_from_word(std::string_view w) {
  if (w == "ok") return BoxAnswer::kBoxOk;
  if (w == "cancel") return BoxAnswer::kBoxCancel;
  if (w == "abort") return BoxAnswer::kBoxAbort;
  if (w == "retry") return BoxAnswer::kBoxRetry;
  if (w == "ignore") return BoxAnswer::kBoxIgnore;
  if (w == "yes") return BoxAnswer::kBoxYes;
  if (w == "no") return BoxAnswer::kBoxNo;
  return std::nullopt;
}

BoxScript& script() {
  BoxScript& script = platform_state<BoxScript>();
  if (script.loaded) return script;
  script.loaded = true;
  const char* s = std::getenv("BM_MSGBOX_ANSWERS");
  if (!s) return script;
  std::string_view all(s);
  while (!all.empty()) {
    size_t comma = all.find(',');
    std::string_view w = all.substr(0, comma);
    script.answers.push_back(answer_from_word(w));
    if (comma == std::string_view::npos) break;
    all.remove_prefix(comma + 1);
  }
  if (script.answers.empty()) script.answers.push_back(std::nullopt);
  return script;
}

const char* answer_word(BoxAnswer a) {
  switch (a) {
    case BoxAnswer::kBoxOk:
      return "ok";
    case BoxAnswer::kBoxCancel:
      return "cancel";
    case BoxAnswer::kBoxAbort:
      return "abort";
    case BoxAnswer::kBoxRetry:
      return "retry";
    case BoxAnswer::kBoxIgnore:
      return "ignore";
    case BoxAnswer::kBoxYes:
      return "yes";
    case BoxAnswer::kBoxNo:
      return "no";
  }
  return "?";
}

BoxAnswer unattended(const BoxRequest& r) {
  std::optional<BoxAnswer> scripted;
  BoxScript& s = script();
  if (s.next < s.answers.size()) scripted = s.answers[s.next++];
  const BoxAnswer answer = scripted ? *scripted : msgbox_default_answer(r);
  std::string line = "message box [" + r.caption + "] " + r.text + " -> " + answer_word(answer);
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  if (hooks().sink) hooks().sink(line);
  std::fprintf(stderr, "%s\n", display_text(line).c_str());
  return answer;
}
}  // namespace

BoxAnswer msgbox_default_answer(const BoxRequest& r) {
  switch (r.buttons) {
    case BoxButtons::Ok:
      return BoxAnswer::kBoxOk;
    case BoxButtons::OkCancel:
      return BoxAnswer::kBoxCancel;
    case BoxButtons::YesNo:
      return BoxAnswer::kBoxNo;
    case BoxButtons::YesNoCancel:
      return BoxAnswer::kBoxCancel;
    case BoxButtons::RetryCancel:
      return BoxAnswer::kBoxCancel;
  }
  return BoxAnswer::kBoxOk;
}

void msgbox_set_answerer(BoxAnswerer answerer) { hooks().answerer = std::move(answerer); }
void msgbox_set_log_sink(std::function<void(const std::string&)> sink) { hooks().sink = std::move(sink); }

BoxAnswer msgbox_show(const BoxRequest& r) {
  if (hooks().answerer) return hooks().answerer(r);
  if (!script().answers.empty() || !ev_ready() || ev_headless()) return unattended(r);
  Gui* gui = ev_start_gui();
  // The module answers with the answer's number.
  return gui ? BoxAnswer(gui->show_box(r)) : unattended(r);
}

}  // namespace platform
