// Print queues in the setup window's words: a queue's state, and a line of the queue list.
#pragma once
#include <QString>

#include "platform/spool.h"

namespace setup {

// "Redo", "Skriver ut" or "Stoppad", followed by the reasons the printer gives (the spooler's
// own keywords, such as "media-empty"; for a stopped queue without any, the message it was
// stopped with) and a note when the queue takes no jobs.
QString queue_state_text(platform::QueueState state, const std::vector<std::string>& reasons, bool accepting,
                         const std::string& message = {});
// "name – description (state)" for the queue list of the printer dialog.
QString queue_line(const platform::PrinterInfo& queue);

}  // namespace setup
