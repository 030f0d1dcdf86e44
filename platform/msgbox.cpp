// Message boxes: the scripted and headless ways here, the shown box in the Qt module.
#include "platform/msgbox.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/events.h"
#include "platform/gui_backend.h"
#include "platform/text_utf8.h"

namespace platform {
namespace {
BoxAnswerer g_answerer;
std::function<void(const std::string&)> g_sink;
bool g_script_loaded = false;
std::vector<int> g_script;
size_t g_script_pos = 0;

int answer_from_word(std::string_view w) {
  if (w == "ok") return kBoxOk;
  if (w == "cancel") return kBoxCancel;
  if (w == "abort") return kBoxAbort;
  if (w == "retry") return kBoxRetry;
  if (w == "ignore") return kBoxIgnore;
  if (w == "yes") return kBoxYes;
  if (w == "no") return kBoxNo;
  return 0;
}

void load_script() {
  if (g_script_loaded) return;
  g_script_loaded = true;
  const char* s = std::getenv("BM_MSGBOX_ANSWERS");
  if (!s) return;
  std::string_view all(s);
  while (!all.empty()) {
    size_t comma = all.find(',');
    std::string_view w = all.substr(0, comma);
    g_script.push_back(answer_from_word(w));
    if (comma == std::string_view::npos) break;
    all.remove_prefix(comma + 1);
  }
  if (g_script.empty()) g_script.push_back(0);
}

const char* answer_word(int a) {
  switch (a) {
    case kBoxOk:
      return "ok";
    case kBoxCancel:
      return "cancel";
    case kBoxAbort:
      return "abort";
    case kBoxRetry:
      return "retry";
    case kBoxIgnore:
      return "ignore";
    case kBoxYes:
      return "yes";
    case kBoxNo:
      return "no";
  }
  return "?";
}

int unattended(const BoxRequest& r) {
  int answer = 0;
  if (g_script_pos < g_script.size()) answer = g_script[g_script_pos++];
  if (answer == 0) answer = msgbox_default_answer(r);
  std::string line = "message box [" + r.caption + "] " + r.text + " -> " + answer_word(answer);
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  if (g_sink) g_sink(line);
  std::fprintf(stderr, "%s\n", display_text(line).c_str());
  return answer;
}
}  // namespace

int msgbox_default_answer(const BoxRequest& r) {
  switch (r.buttons) {
    case BoxButtons::Ok:
      return kBoxOk;
    case BoxButtons::OkCancel:
      return kBoxCancel;
    case BoxButtons::YesNo:
      return kBoxNo;
    case BoxButtons::YesNoCancel:
      return kBoxCancel;
    case BoxButtons::RetryCancel:
      return kBoxCancel;
  }
  return kBoxOk;
}

void msgbox_set_answerer(BoxAnswerer answerer) { g_answerer = std::move(answerer); }
void msgbox_set_log_sink(std::function<void(const std::string&)> sink) { g_sink = std::move(sink); }

int msgbox_show(const BoxRequest& r) {
  if (g_answerer) return g_answerer(r);
  load_script();
  if (!g_script.empty() || !ev_ready() || ev_headless()) return unattended(r);
  Gui* gui = ev_start_gui();
  return gui ? gui->show_box(r) : unattended(r);
}

}  // namespace platform
