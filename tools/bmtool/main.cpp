// bmtool entry: global options and subcommand dispatch.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/context.h"
#include "app/logical_dirs.h"
#include "platform/msgbox.h"
#include "tools/bmtool/bmtool.h"

namespace {
void usage() {
  std::fprintf(stderr,
               "usage: bmtool [--dir DIR] table dump|get|append|set|delete|from-xml ...\n"
               "       bmtool [--dir DIR] b64x encode|decode [--options N]\n"
               "       bmtool [--dir DIR] merge TEMPLATE VTABLE [--lang LL] [--all]\n"
               "       bmtool [--dir DIR] preview FORM [VTABLE] -o OUT.png|OUT.pdf [--paper P] [--dpi N]\n"
               "                                  [--record N] [--landscape] [--lang LL]\n");
}
}  // namespace

int main(int argc, char** argv) {
  ToolOptions options;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) options.data_dir = argv[++i];
    else words.emplace_back(argv[i]);
  }
  if (words.empty()) {
    usage();
    return 2;
  }
  // Boxes never wait for a user here: their text goes to stderr.
  platform::msgbox_set_answerer([](const platform::BoxRequest& r) {
    std::fprintf(stderr, "bmtool: %s\n", r.text.c_str());
    return r.buttons == platform::BoxButtons::Ok ? int(platform::kBoxOk) : int(platform::kBoxCancel);
  });
  app();
  ld_setup_startup();
  if (!options.data_dir.empty())
    for (int i : {kDirDAT, kDirSHA, kDirUSR, kDirEXT, kDirTMP, kDirUP1, kDirUP2, kDirMDD, kDirMDX})
      ld_set(i, options.data_dir);

  std::string cmd = words.front();
  std::vector<std::string> rest(words.begin() + 1, words.end());
  int rc;
  if (cmd == "table") rc = bmtool_table(options, rest);
  else if (cmd == "b64x") rc = bmtool_b64x(options, rest);
  else if (cmd == "merge") rc = bmtool_merge(options, rest);
  else if (cmd == "preview") rc = bmtool_preview(options, rest);
  else {
    std::fprintf(stderr, "bmtool: unknown command '%s'\n", cmd.c_str());
    usage();
    rc = 2;
  }
  app_release();
  return rc;
}
