// Run by "cmake --install" while installing: writes the file-type registration of the
// installed program for all users (the system layer of the registry store) and the desktop's
// records, with the code the program uses for a user's own registration.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "job/registration.h"

using namespace job;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bm_install_records INSTALLED-PROGRAM FOLDER\n");
    return 2;
  }
  const std::string out = argv[2];
  // The records land in FOLDER/config and FOLDER/data; the desktop's cache tools stay out.
  setenv("HOME", out.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (out + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (out + "/data").c_str(), 1);
  setenv("PATH", "", 1);
  if (!registration_write(argv[1])) {
    std::fprintf(stderr, "bm_install_records: the records could not be written to %s\n", out.c_str());
    return 1;
  }
  return 0;
}
