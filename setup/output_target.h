// Where a printer's output goes, as the printer dialog shows it: a print queue, a file, a
// network printer ("socket://host:port"), a device file or a serial port, read from and
// written to the printer.t fields the print device uses (PRTYPE, DEVICE, DRIVER, PORT, UNIT).
#pragma once
#include <string>

namespace setup {

enum class TargetKind { Queue = 0, File = 1, Network = 2, Device = 3, Serial = 4 };

// The printer.t fields that say where output goes.
struct TargetFields {
  int prtype = 0;
  bool passthru = false;
  std::string device, driver, port, unit;
};

struct TargetChoice {
  TargetKind kind = TargetKind::Queue;
  std::string value;     // the queue, the path, "socket://host:port" or the serial port name
  std::string settings;  // a serial port's line settings ("9600,n,8,1/xon"), kept in DRIVER
};

// PRTYPE 0 (the default printer) and 2 (chosen before printing) always print on a queue;
// every other kind is a printer of its own whose target the dialog edits.
bool target_editable(int prtype);

// What the fields say: kinds 4, 5 and 8 by their UNIT (socket://, a COM port, /dev/..., else a
// file), 7 a serial port, the others a queue unless PORT names a PDF file.
TargetChoice target_read(const TargetFields& fields);

// The kind of printer (PRTYPE) a target needs: a queue is 1 (3 and 6, the other queue kinds,
// stay), a file is 4 for a printer in its own language and 1 (a PDF file) for one drawn on,
// a network printer or device 4, a serial port 7 (4, 5 and 8 stay where they serve the same:
// 4 and 5 for a serial port only when UNIT names one already).
int target_prtype(const TargetChoice& choice, const TargetFields& fields);

// Writes the choice into the fields: PRTYPE, and DEVICE (queue), PORT (PDF file), UNIT
// (the byte-stream kinds) or UNIT and DRIVER (serial). A queue's DRIVER and PORT are the
// caller's (from the spooler's list); a PDF file left in PORT by an earlier choice goes.
void target_write(const TargetChoice& choice, TargetFields& fields);

// Why a choice cannot be stored, or Ok.
enum class TargetProblem { Ok, Empty, NotPdf, NotSocket, NotDevice, NotSerial };
TargetProblem target_check(const TargetChoice& choice, bool passthru);

}  // namespace setup
