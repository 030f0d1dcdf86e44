// "--help" and "--version", which each program of the installation answers on standard output
// before it starts anything else; every other argument keeps its own meaning.
#pragma once

namespace core {

// When an argument is exactly "--help" (the usage text is printed) or "--version" ("<name>
// <version>" is printed): true, and the program ends with status 0.
bool program_standard_option(int argc, char** argv, const char* name, const char* usage);

}  // namespace core
