// The first start on a fresh data directory: the configuration tables that are missing are
// made from the installation's description files, so that the setup window can add records
// at once and a job finds its tables.
#pragma once
#include <string>
#include <vector>

// The configuration tables an installation keeps in its data directory.
const std::vector<std::string>& first_start_tables();

// Creates each table of first_start_tables() whose description file is missing from the data
// directory ("DAT:"): the description is copied from the first of folders that holds it and an
// empty data file is saved beside it ("tovsetup.t" gets its one, empty, record). Returns one
// line per table that could not be created, naming the table and why; empty when all is well.
std::vector<std::string> first_start_create_tables(const std::vector<std::string>& folders);

// The same with the installed description folders; a table that cannot be created is
// logged and, together with the others, shown in one box.
void first_start();
