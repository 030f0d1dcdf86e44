// Other programs at work for the client: shell verbs on documents (with their command
// conversations), the print-to call for PDFs, the open-once call, and the log viewer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace job {

// Results of ExtCall, the print-to call and the open-once call.
constexpr int kExtStarted = 0;
constexpr int kExtBadName = 1;    // the extension is longer than 19 characters
constexpr int kExtNoAccess = 2;   // the document cannot be accessed
constexpr int kExtNoCommand = 3;  // print-to call: no command is registered
constexpr int kExtRefused = 4;    // the document is a job of ours or a type that runs code

// Documents no shell verb may receive: our own job and data types, and types that run code
// when opened (scripts, programs, desktop entries, archives of programs). Judged by the
// extension, the type the registry gives it, and the first bytes of the file.
bool ext_refused_document(std::string_view document);
// Command conversation codes.
constexpr int kDdeNoConversation = 2101;
constexpr int kDdeNotAllocated = 2102;
constexpr int kDdeNotInitialised = 2103;
constexpr int kDdeExecuteFailed = 2105;
constexpr int kDdeNoServer = 2107;
constexpr int kDdeTimeoutMs = 2000;

// Runs verb (empty or "-..." is "open") on document with the printer's device, driver and
// port for "%2" to "%4": as a command conversation when the verb has one, else as a
// started program. 0, 1 or 2.
int ExtCall(std::string_view document, std::string_view verb, std::string_view device, std::string_view driver,
            std::string_view port);
// The print-to call: like ExtCall without conversations; a verb without a command runs
// the type's open command turned into its print-to form. 0 to 3.
int ext_print_to(std::string_view document, std::string_view verb, std::string_view device, std::string_view driver,
                 std::string_view port);
// Starts the verb's command on document unless the program it started last time (its id
// in "_pidA" of the data directory) still runs. 0, 1 or 2.
int ext_open_once(std::string_view document, std::string_view verb);
// The print-to form of an open command: cut at the first "\"%1\"" (else the first
// "%1"), the part before, "/t", the part after, then " \"%1\" \"%2\" \"%3\" \"%4\"".
std::string ext_print_to_command(std::string_view open_command);
// The open-once marker's file name.
constexpr const char* kOpenOnceMarker = "_pidA";

// Command conversations (kind marker 0xAAED), handles 1 to 32760.
struct DdeConversation {
  static constexpr uint32_t kMarker = 0xAAED;
  uint32_t tag = kMarker;
  int handle = 0;
  std::string start_command;  // 256; may hold placeholders filled from start_values
  std::vector<platform::Placeholder> start_values;
  std::string service;  // 256
  std::string topic;    // 256
  std::string item;     // 256
  int buffer_size = 1000;
  int connection = -1;
  int last_error = 0;
};
// A conversation; 0 when it cannot be made. buffer_size 0 means 1000. The start command
// runs the server when none answers: a text beginning with "." is an extension whose
// registered open command is run; placeholders in it are filled from start_values.
int vdde_create(std::string_view start_command, std::string_view service, std::string_view topic, std::string_view item,
                int buffer_size, const std::vector<platform::Placeholder>& start_values = {});
int vdde_connect(int handle);
int vdde_execute(int handle, std::string_view text);
void vdde_disconnect(int handle);
void vdde_destroy(int handle);
void vdde_destroyall();
DdeConversation* vdde_find(int handle);
// How long a server that was just started may take to answer.
void vdde_set_start_wait(int milliseconds);

// The log viewer: the program log in the text editor, the data folder in the file manager.
void ext_show_log();

}  // namespace job
