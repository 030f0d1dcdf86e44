// The start-up step of BrOffActivity: the whole job in one pass, then the program ends.
#include "office/office_run.h"

#include <sys/stat.h>

#include "office/command_line.h"
#include "office/debug_dialog.h"
#include "office/excel_driver.h"
#include "office/soffice_app.h"
#include "office/word_driver.h"
#include "platform/events.h"
#include "platform/msgbox.h"
#include "platform/system.h"

namespace office {

namespace {
void box(const std::string& caption, const std::string& text) {
  platform::BoxRequest r;
  r.caption = caption;
  r.text = text;
  platform::msgbox_show(r);
}

void pump() { platform::ev_pump_one(); }

bool folder_valid(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string joined(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) {
    if (!s.empty()) s += ' ';
    s += a.find(' ') != std::string::npos ? "\"" + a + "\"" : a;
  }
  return s;
}
}  // namespace

int office_run(const std::vector<std::string>& args) {
  OfficeCommandLine cl = office_parse_command_line(args);
  OfficePaths paths = office_paths(cl);

  if (!folder_valid(paths.folder_test) && cl.debugLevel >= 1)
    box("BrWdActivity", "Ingen giltig m\xE5lmapp\n" + cl.destinationFolder);

  OfficeWatch w;
  w.document = paths.document;
  w.exported = paths.exported;
  w.reference = office_lookup(paths.document);
  office_note_others(w);
  if (cl.mode == OfficeMode::Edit && cl.debugLevel >= 1 && !w.reference.found)
    box("BrWdActivity", "Ingen giltig dokumentfil\n" + paths.document);

  // Word and Excel are the same office application here, so both look for its process.
  if (cl.kind == OfficeKind::Word && cl.debugLevel == 2) box("BrWdActivity", "Start Word ");
  OfficeRunProcesses office(kOfficeProcessName, {kOfficeLauncherNames[0], kOfficeLauncherNames[1]},
                            office_list_processes(kOfficeProcessName));
  pump();

  // The office starts with the document in one call (opening it, or saving the new one),
  // so the watch begins once the document step is done.
  bool started = false;
  auto document_step = [&](auto& driver, const char* new_caption, const char* load_caption) {
    pump();
    platform::sleep_ms(100);
    driver.open(true);
    pump();
    if (cl.mode == OfficeMode::New) {
      if (cl.debugLevel == 2) box(new_caption, "Save new doc ");
      driver.create_and_save(paths.document);
      w.reference = office_lookup(paths.document);
    } else {
      if (cl.debugLevel == 2) box(load_caption, "Load doc 0 ");
      driver.open_document(paths.document);
    }
    driver.end();
    started = true;
  };
  if (cl.kind == OfficeKind::Word) {
    WordDriver driver;
    document_step(driver, "BrWdActivity", "BrWdActivity");
  } else if (cl.kind == OfficeKind::Excel) {
    ExcelDriver driver;
    document_step(driver, "BrOffActivity", "BrOffdActivity");
  }

  if (started) office_watch(office, w);
  office_final_copy(w);

  if (cl.debugLevel >= 1)
    office_debug_dialog(joined(args),
                        "src:" + cl.sourceFolder + "\nfile:" + cl.fileName + "\ndst:" + cl.destinationFolder);
  return 0;
}

}  // namespace office
