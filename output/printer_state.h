// The state of the print queue that output goes to, read just before it goes: a stopped
// queue, or one that reports a problem (paper out, a jam, a door open, offline), gets a line
// in the program log naming the printer and the reason. The output still goes; the queue
// holds it until the printer is ready.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/spool.h"

namespace output {

struct PrintDevice;

// Reads the state of queue, logs the line when there is one, and returns what was read.
platform::QueueStatus vprn_check_queue(std::string_view printer_name, const std::string& queue);
// The same for a device just opened on a queue (a printer drawn on or fed raw bytes; a PDF
// file and the other kinds have no queue).
void vprn_check_device_queue(const PrintDevice& d);

// The log line for a queue's status, empty when nothing stands in the way.
std::string queue_state_line(std::string_view printer_name, const std::string& queue,
                             const platform::QueueStatus& status);

// Tests answer for the spooler; an empty function restores it.
void vprn_set_queue_status_lookup(std::function<platform::QueueStatus(const std::string& queue)> lookup);

}  // namespace output
