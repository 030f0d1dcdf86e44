// What the print device's own files share: the backends' open and close steps.
#pragma once
#include "output/print_device.h"

// Lets go of a device's printer, stream or port without sending anything more.
void device_drop_backends(PrintDevice& d);
// The port of a byte stream or XML file as the platform opens it: socket targets as they
// are, serial port names as their device, everything else as a logical path.
std::string device_stream_target(const std::string& port);
