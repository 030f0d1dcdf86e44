// The application objects behind "Word.Application" and "Excel.Application": LibreOffice
// (soffice) started and driven from its command line.
#pragma once
#include <memory>
#include <string>

#include "office/automation.h"

namespace office {

// The process that lives as long as the office application's windows, and the programs
// that start it and live beside it: the launcher restarts the application when a fresh
// profile asks for it.
constexpr const char* kOfficeProcessName = "soffice.bin";
constexpr const char* kOfficeLauncherNames[2] = {"oosplash", "soffice"};

// The office program: the one named by the environment variable BM_SOFFICE (a path, or
// a name looked up on PATH), else "soffice" on PATH; empty when there is none.
std::string soffice_program();

// The factory of application objects; found is false for an unknown program identifier,
// and the object is empty when the office program is missing.
std::shared_ptr<AutoObject> soffice_create_application(const std::string& prog_id, bool* found);

}  // namespace office
