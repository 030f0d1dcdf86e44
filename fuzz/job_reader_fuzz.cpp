// Fuzzes the job document reader on whole documents. Each input runs as one job in a fresh
// context over a small installation in the scratch folder: a user whose workstation sends
// label code to a ZPL printer writing into a file and forms to the XML device. Programs
// cannot be found (PATH is empty) and no print server is reachable, so no process starts
// and no real printer is touched. The bounds of a job are set low, so that a count of copies
// or a packed payload cannot make an input run long. The context is released after each
// input, so a leak of the reader shows.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/context.h"
#include "app/install_settings.h"
#include "app/job_state.h"
#include "job/config_tables.h"
#include "job/job_reader.h"
#include "job/vsys.h"
#include "output/print_device.h"
#include "store/table.h"
#include "support/fuzz_support.h"

using namespace core;
using namespace output;
using namespace job;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

struct TableFile {
  const char* name;
  const char* records;  // the record elements of the XML data file
  int count;
};

constexpr TableFile kTables[] = {
    {"users", "<record><ID>bob</ID><WORKST>W1</WORKST></record><record><ID></ID><WORKST>W1</WORKST></record>", 2},
    {"wkst",
     "<record><ID>W1</ID><OT1>T</OT1><PR1>ZEB</PR1><PP1>LAB</PP1><OT2>T</OT2><PR2>ELT</PR2><PP2>LAB</PP2>"
     "<TG2>side</TG2><OT3>F</OT3><PR3>XMLP</PR3><PP3>A4</PP3></record>",
     1},
    {"printer",
     "<record><NAME>ZEB</NAME><TYPE>1</TYPE><PRTYPE>4</PRTYPE><PASSTHRU>1</PASSTHRU><FILTER>1</FILTER>"
     "<FILEMODE>0</FILEMODE><FONT>STD</FONT><UNIT>zeb.out</UNIT><INIT>^XA~JS</INIT></record>"
     "<record><NAME>ELT</NAME><TYPE>2</TYPE><PRTYPE>4</PRTYPE><PASSTHRU>1</PASSTHRU><FILTER>1</FILTER>"
     "<FILEMODE>1</FILEMODE><FONT>STD</FONT><UNIT>elt.out</UNIT></record>"
     "<record><NAME>XMLP</NAME><TYPE>0</TYPE><PRTYPE>8</PRTYPE><PASSTHRU>0</PASSTHRU><FILEMODE>0</FILEMODE>"
     "<FONT>STD</FONT><UNIT>form.xml</UNIT></record>",
     3},
    {"paper",
     "<record><NAME>LAB</NAME><TYPE>T</TYPE><FIXWIDTH>1</FIXWIDTH><MM>1</MM><TMARG>3</TMARG><LMARG>2</LMARG>"
     "<MSGAREA>1</MSGAREA><OFFSET>5</OFFSET><COLS>100</COLS><ROWS>50</ROWS></record>"
     "<record><NAME>A4</NAME><TYPE>F</TYPE><FONT>STD</FONT><MM>1</MM></record>",
     2},
    {"replyq", "", 0},
    {"tovprop", "", 0},
};

std::string data_dir() { return bmfuzz::scratch_dir() + "dat/"; }

void install() {
  std::error_code ec;
  std::filesystem::remove_all(data_dir(), ec);
  std::filesystem::create_directories(data_dir(), ec);
  for (const TableFile& t : kTables) {
    std::string desc = bmfuzz::read_source("demo/" + std::string(t.name) + ".t");
    bmfuzz::write_scratch("dat/" + std::string(t.name) + ".t", desc);
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<tabledata name=\"" + std::string(t.name) +
                      "\" recordcount=\"" + std::to_string(t.count) + "\">\n" + t.records + "</tabledata>";
    bmfuzz::write_scratch("dat/" + std::string(t.name) + ".tab.xml", xml);
  }
  // A local template and a local form for the location "client".
  bmfuzz::write_scratch("dat/local.vfc",
                        "<vformcode name=\"local\" formtype=\"T\" labeltype=\"A\">^XA^FD[$TEXT]^FS^XZ</vformcode>");
  static const std::string form = [] {
    std::string f = bmfuzz::read_source("tests/data/forms/sample.vformat");
    f.insert(f.find("<vformat") + 8, " formtype=\"F\"");
    return f;
  }();
  bmfuzz::write_scratch("dat/local.vformat", form);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& dir = bmfuzz::scratch_dir();
  std::filesystem::create_directories(dir + "nobin");
  setenv("PATH", (dir + "nobin").c_str(), 1);
  setenv("CUPS_SERVER", (dir + "no-cups.sock").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  install();
  std::string job = bmfuzz::write_scratch("job.brindlemarch", data, size);
  bmfuzz::fresh_context(data_dir());
  install_setting_override("MaxCopiesPerElement", "50");
  install_setting_override("MaxLabelsPerJob", "500");
  install_setting_override("MaxJobUnpackedBytes", "4M");
  config_load_definitions();
  config_open_tables();
  require(vsys_build() != nullptr);
  jr_read_job(job);
  const JobResult code = job_run().result_code;
  require(code == JobResult::kJobOk || code == JobResult::kJobFileMissing ||
          (code >= JobResult::kJobVersion && code <= JobResult::kJobTableContent));
  vprn_destroyall();
  app_release();
  return 0;
}
