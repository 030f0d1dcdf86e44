// bmtool entry: global options and subcommand dispatch.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/context.h"
#include "app/logical_dirs.h"
#include "app/program_options.h"
#include "job/first_start.h"
#include "job/store_boxes.h"
#include "platform/msgbox.h"
#include "tools/bmtool/bmtool.h"

using namespace core;
using namespace job;

namespace {
// Sets up the application without a user at the screen, then hands the remaining words to one
// subcommand and returns its status. The order matters: options are split off first, message boxes
// get an automatic answer before the application starts, and the directories are settled before a
// command opens a table. An unknown command or an empty command line prints the usage and gives
// status 2.
#define BMTOOL_USAGE                                                          \
  "usage: bmtool [--dir DIR] table dump|get|append|set|delete|from-xml ...\n" \
  "       bmtool [--dir DIR] b64x encode|decode [--options N]\n"              \
  "       bmtool [--dir DIR] merge TEMPLATE VTABLE [--lang LL] [--all]\n"          \
  "       bmtool [--dir DIR] preview FORM [VTABLE] -o OUT.png|OUT.pdf [--paper P] [--dpi N]\n" \
  "                                  [--record N] [--landscape] [--lang LL]\n"            \
  "       bmtool [--dir DIR] site export FOLDER\n"                                         \
  "       bmtool site check [FOLDER]\n"
constexpr const char* kUsage = BMTOOL_USAGE;
// The usage is a macro because only adjacent string literals join at compile time; kUsage, a
// pointer, could not be continued here.
constexpr const char* kHelp = BMTOOL_USAGE
    "The administrator's tool on the configuration tables of brindlemarch.\n"
    "\n"
    "  --dir DIR   work in DIR instead of the user's data directory (~/Documents/Brindlemarch)\n"
    "  table       show and change the records of a table (DESC is its description, users.t);\n"
    "              configuration tables missing from the data directory are first made from the\n"
    "              installation's description files\n"
    "  b64x        encode or decode the Base64 form of job payloads (standard input to output)\n"
    "  merge       merge a code template with a vtable as a label job would\n"
    "  preview     draw a form or code template with a vtable to PNG or PDF pages, without a\n"
    "              printer or a configuration\n"
    "  site        export the configuration tables of the data directory into a site folder\n"
    "              (passwords are left out), or check a site folder (default: the\n"
    "              installation's, /etc/brindlemarch/tables/ once installed): every description\n"
    "              readable, every workstation's printers and papers and every user's\n"
    "              workstation defined; exit status 1 on a problem\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n";
void usage() { std::fputs(kUsage, stderr); }

// Takes a copy because ".t" may be added: "users" is compared as "users.t". A dot anywhere counts
// as an extension, and the whole text must match, so a path in front of the name does not.
bool names_configuration_table(std::string desc) {
  if (desc.find('.') == std::string::npos) desc += ".t";
  for (const std::string& name : first_start_tables())
    if (desc == name) return true;
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  if (program_standard_option(argc, argv, "bmtool", kHelp)) return 0;
  ToolOptions options;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
      options.data_dir = argv[++i];
    else
      words.emplace_back(argv[i]);
  }
  if (words.empty()) {
    usage();
    return 2;
  }
  // Boxes never wait for a user here: their text goes to stderr.
  platform::msgbox_set_answerer([](const platform::BoxRequest& r) {
    std::fprintf(stderr, "bmtool: %s\n", r.text.c_str());
    return r.buttons == platform::BoxButtons::Ok ? platform::BoxAnswer::kBoxOk : platform::BoxAnswer::kBoxCancel;
  });
  app();
  store_boxes_install();
  ld_setup_startup();
  if (!options.data_dir.empty())
    for (LogicalDir i :
         {LogicalDir::kDirDAT, LogicalDir::kDirSHA, LogicalDir::kDirUSR, LogicalDir::kDirEXT, LogicalDir::kDirTMP,
          LogicalDir::kDirUP1, LogicalDir::kDirUP2, LogicalDir::kDirMDD, LogicalDir::kDirMDX})
      ld_set(i, options.data_dir);

  std::string cmd = words.front();
  std::vector<std::string> rest(words.begin() + 1, words.end());
  int rc;
  if (cmd == "table") {
    // The same first start as the program's, when the command names a configuration table:
    // an administrator may set up a fresh data directory before brindlemarch ever ran.
    if (rest.size() >= 2 && names_configuration_table(rest[1])) first_start();
    rc = bmtool_table(options, rest);
  } else if (cmd == "b64x")
    rc = bmtool_b64x(options, rest);
  else if (cmd == "merge")
    rc = bmtool_merge(options, rest);
  else if (cmd == "preview")
    rc = bmtool_preview(options, rest);
  else if (cmd == "site")
    rc = bmtool_site(options, rest);
  else {
    std::fprintf(stderr, "bmtool: unknown command '%s'\n", cmd.c_str());
    usage();
    rc = 2;
  }
  app_release();
  return rc;
}
