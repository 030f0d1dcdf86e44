// The entry of the CUPS module: its one spooler.
#include "platform/cups/cups_spooler.h"

// Kept for the life of the process: an open raw job's connection is never torn down by exit.
extern "C" platform::Spooler* bm_spooler() {
  static auto* spooler = new platform::cups::CupsSpooler();
  return spooler;
}
