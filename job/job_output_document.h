// The document outputs of a job: a stored PDF printed (through the PDF component or the
// viewer's shell verb), any other stored file handed to its shell verb, and an office
// document handed to BrOffActivity with its export folder and metadata file.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace job {

// The program files started for an office export, in the program folder.
constexpr const char* kOfficeProgram = "broffactivity";
constexpr const char* kWatcherProgram = "brindlewatcher";
// The viewer warm-up document in the program folder, opened before the default PDF verb.
constexpr const char* kPdfInitDocument = "pdfinit.pdf";
constexpr const char* kDefaultPdfCommand = "printtoXX";

// The office program's command line for a stored document: the text for the log
// ("EXECUTE=" + text) and the arguments it is started with.
struct OfficeCommand {
  std::string text;  // at most 1023 characters
  std::vector<std::string> argv;
};
OfficeCommand office_command(std::string_view stored_file, std::string_view mode, std::string_view export_folder);

}  // namespace job
