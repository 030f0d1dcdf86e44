// Starting other programs: always from an argument vector, never through a shell, so that
// paths and names that reach a command stay single arguments.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Show modes (the low two bits of a start mode); a mode of 20 or more waits for the end.
enum class ShowMode : int { kShowNormal = 0, kShowMinimised = 1, kShowMaximised = 2, kShowHidden = 3 };
constexpr int kStartWait = 20;

// Starts argv[0] (looked up on PATH when it holds no slash) with the inherited environment
// and current folder. Hidden programs get /dev/null as standard input and output. With
// a waiting mode the call returns when the program has ended. pid receives the process
// id (0 when the start failed). True when the program was started.
bool process_start(const std::vector<std::string>& argv, int mode, int* pid = nullptr);
inline bool process_start(const std::vector<std::string>& argv, ShowMode show, int* pid = nullptr) {
  return process_start(argv, int(show), pid);
}
// True while a process with that id exists and has not ended (our own ended children
// are reaped here, so they do not count as alive).
bool process_alive(int pid);
// Waits until the process ends, at most timeout_ms; true when it ended (own children only).
bool process_wait(int pid, int timeout_ms);

// The executable file a program name stands for: itself when it holds a slash, else the first
// match on PATH; empty when there is none.
std::string process_find_program(const std::string& name);
// True when that file is the running program itself.
bool process_is_self(const std::string& program);

// A command text as the shell-verb tables hold it ("\"/usr/bin/viewer\" /t \"%1\""):
// split into arguments first, placeholders filled in afterwards, so a value can never
// add or split arguments.
//   Blanks and tabs separate arguments; a double or single quote opens a quoted stretch
//   (to the next same quote) inside which blanks and the other quote are plain.
std::vector<std::string> command_split(const std::string& command);

struct Placeholder {
  std::string key;    // "%1"
  std::string value;  // what replaces its first occurrence
};
// The first occurrence of each key in the template is replaced, all in one pass over the
// original text, so that a value holding "%2" is not filled in again.
std::string command_fill(const std::string& text, const std::vector<Placeholder>& values);
// The arguments of a command text with the placeholders filled in: the first occurrence
// of each key (in the order of the text) is replaced inside the argument that holds it.
std::vector<std::string> command_arguments(const std::string& command, const std::vector<Placeholder>& values);

}  // namespace platform
