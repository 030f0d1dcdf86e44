// The first start on a fresh data directory: the configuration tables that are missing are
// made from the installation's description files, so that the setup window can add records
// at once and a job finds its tables.
#pragma once
#include <string>
#include <vector>

namespace job {

// The configuration tables an installation keeps in its data directory.
const std::vector<std::string>& first_start_tables();

// The site folder a first start takes tables from (none when folder is empty); while the
// site's tables are authoritative they are read from there at every start instead.
struct SiteSource {
  std::string folder;  // ending with "/"
  bool authoritative = false;
};

// Creates each table of first_start_tables() whose description file is missing from the data
// directory ("DAT:"). A table the site folder holds is copied from there (while the site is
// authoritative it is left to be read from there); a site table that cannot be read is not
// replaced by an empty one, so that a later start takes it once it is mended. Any other table
// gets its description from the first of folders that holds it and an empty data file beside
// it ("tovsetup.t" gets its one, empty, record). Nothing is made when the data directory is the
// site folder itself. Returns one line per table that could not be created, naming the table
// and why; empty when all is well.
std::vector<std::string> first_start_create_tables(const std::vector<std::string>& folders,
                                                   const SiteSource& site = {});

// The same with the installed description folders and the installation's site folder; a
// table that cannot be created is logged and, together with the others, shown in one box.
void first_start();

}  // namespace job
