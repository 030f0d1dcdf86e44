// Message boxes: Qt boxes on a display; without one the text is logged and the default taken.
#pragma once
#include <functional>
#include <string>

namespace platform {

// Answers, numbered as the callers compare them.
enum class BoxAnswer {
  kBoxOk = 1,
  kBoxCancel = 2,
  kBoxAbort = 3,
  kBoxRetry = 4,
  kBoxIgnore = 5,
  kBoxYes = 6,
  kBoxNo = 7
};
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class BoxIcon { None, Information, Question, Exclamation, Error };

struct BoxRequest {
  // Windows-1252 words that may hold paths as the system gave them (see display_text).
  std::string caption;
  std::string text;
  BoxButtons buttons = BoxButtons::Ok;
  BoxIcon icon = BoxIcon::None;
  int default_answer = 0;  // 0: the first button; else the number of a BoxAnswer
  bool task_modal = true;
};

// Shows the box and returns the answer. Headless (or when the environment variable
// BM_MSGBOX_ANSWERS holds a comma-separated script such as "retry,cancel"), nothing is
// shown: the text goes to the log sink and to stderr and the scripted or default
// answer is returned. The default answer without a display is No or Cancel.
BoxAnswer msgbox_show(const BoxRequest& request);

// The answer taken when nobody answers: No or Cancel where the box has them, else OK.
BoxAnswer msgbox_default_answer(const BoxRequest& request);

// Tests replace the user with a scripted answerer; an empty function restores the normal way.
using BoxAnswerer = std::function<BoxAnswer(const BoxRequest&)>;
void msgbox_set_answerer(BoxAnswerer answerer);

// Where headless boxes are recorded (the program log); set once at start-up.
void msgbox_set_log_sink(std::function<void(const std::string&)> sink);

}  // namespace platform
