// The file-type registration: job documents (".brindlemarch", "application/Brindlemarch")
// are handed to this program by the browser; every start with a job makes sure of it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace job {

constexpr const char* kRegExtension = ".brindlemarch";
constexpr const char* kRegProgId = "Brindlemarch.Document";
constexpr const char* kRegContentType = "application/Brindlemarch";
constexpr const char* kRegProgramName = "brindlemarch";
constexpr const char* kRegDesktopName = "brindlemarch.desktop";

// Results of the check.
enum class RegistrationResult { kRegInPlace = 0, kRegFailed = 1, kRegWritten = 2 };

// The program path: the program folder ("MFD:") followed by the program's file name.
std::string registration_program_path();
// The open command: "\"<program>\" '-a-file=\"%1\" -wid=\"%2\"'" (at most 511).
std::string registration_open_command(std::string_view program);
// The import command with "-datafile=", "-user=", "-replyfile=", "-flags=", "-wid=" (at most 511).
std::string registration_import_command(std::string_view program);
// The program and arguments of the desktop entry: a shell that quotes the file inside the
// one "-a" argument ("-a-file=\"<file>\""), the file following as the last argument.
std::vector<std::string> registration_desktop_exec(std::string_view program);

// Writes the seven values of the registration for program into the user's registry store,
// and the desktop's records (MIME type, .desktop entry, default application) into the user's
// data folders; false when one could not be written.
bool registration_write(const std::string& program);

// Checks the registration and writes it when it is missing or different: 0 in place,
// 1 failed (the user has seen why), 2 written now (the user has been thanked).
RegistrationResult registration_check();

}  // namespace job
