// The texts of print queues in the setup window.
#include "setup/queue_text.h"

#include <QCoreApplication>

#include "setup/setup_dialog.h"

namespace setup {

namespace {
// The texts' context for the translation.
struct QueueText {
  Q_DECLARE_TR_FUNCTIONS(QueueText)
};
}  // namespace

QString queue_state_text(platform::QueueState state, const std::vector<std::string>& reasons, bool accepting,
                         const std::string& message) {
  QString text;
  switch (state) {
    case platform::QueueState::kQueueIdle:
      text = QueueText::tr("Redo");
      break;
    case platform::QueueState::kQueueProcessing:
      text = QueueText::tr("Skriver ut");
      break;
    case platform::QueueState::kQueueStopped:
      text = QueueText::tr("Stoppad");
      break;
    default:
      text = QueueText::tr("Okänt läge");
      break;
  }
  QString why;
  for (const std::string& r : reasons)
    if (r.rfind("cups-", 0) != 0 && r != "paused") why += (why.isEmpty() ? "" : ", ") + setup_qt(r);
  if (why.isEmpty() && state == platform::QueueState::kQueueStopped) why = setup_qt(message);
  if (!why.isEmpty()) text += ": " + why;
  if (!accepting) text += ", " + QueueText::tr("tar inte emot jobb");
  return text;
}

QString queue_line(const platform::PrinterInfo& q) {
  QString line = setup_qt(q.name);
  // A description equal to the name is dropped, so an idle queue reads "Lager (Redo)" instead of
  // naming itself twice.
  if (!q.description.empty() && q.description != q.name) line += QString::fromUtf8(" – ") + setup_qt(q.description);
  return line + " (" + queue_state_text(q.state, q.reasons, q.accepting, q.message) + ")";
}

}  // namespace setup
